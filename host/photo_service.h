// The stand-in for the online photo service and its client library. The service lives in two
// folders beside the scrapbook: PhotoService/Inbox holds the pictures it offers for download and
// PhotoService/Outbox receives what the user sends it (saved pictures and print orders).
#pragma once

#include <string>
#include <vector>

namespace host {

// The folder that holds Inbox and Outbox ("<beside the scrapbook>/PhotoService"). Empty until set:
// then the service offers nothing and accepts nothing.
void SetPhotoServiceFolder(const std::string& folder);
const std::string& GetPhotoServiceFolder();
// The two folders of the service; empty while no service folder is set.
std::string PhotoServiceInbox();
std::string PhotoServiceOutbox();

// What the client library's load call is handed.
struct PhotoServiceRequest {
    std::string folder;      // where the downloaded pictures go (an engine or system path)
    std::string application; // the caller's name, as the service's client library is told
};

struct PhotoDownload {
    std::string folder;             // the download folder as a full canonical system path
    std::vector<std::string> names; // full canonical names inside folder, in the service's order
    std::string error;              // empty unless the download failed as a whole
    explicit operator bool() const { return error.empty(); }
};

// Copies every picture offered in the inbox (regular files with a picture extension, in name
// order) into the request's folder, made when missing. A name taken there already gets " (2)",
// " (3)" ... before its extension, so an earlier download is never replaced; each copy appears
// whole or not at all. A picture that cannot be copied is left out.
PhotoDownload DownloadPictures(const PhotoServiceRequest& request);

// The pictures handed to the service in one call, in the order added.
class PhotoImageList {
public:
    // False (and nothing added) unless path names a regular file.
    bool AddFile(const std::string& path);
    const std::vector<std::string>& Files() const { return files_; }

private:
    std::vector<std::string> files_;
};

struct PhotoSaveAnswer {
    std::vector<std::string> names; // the copies in the Outbox, in list order
    std::string error;              // empty unless nothing could be saved
    explicit operator bool() const { return error.empty(); }
};

// Copies every picture of the list into the Outbox (made when missing). A name taken there gets
// " (2)", " (3)" ... before its extension: nothing in the Outbox is ever replaced.
PhotoSaveAnswer SavePictures(const PhotoImageList& list, const PhotoServiceRequest& request);

// What a print order answers; result kPhotoOrderReady means the order page waits in the browser.
constexpr int kPhotoOrderReady = 1;
struct PhotoPrintAnswer {
    int result = 0;
    std::string folder;  // the order's own folder in the Outbox
    std::string address; // the order page's file address
    std::string error;
};

// Puts the pictures and an order page ("order.html") into a new folder of the Outbox and answers
// ready with the page's address.
PhotoPrintAnswer OrderPrints(const PhotoImageList& list, const PhotoServiceRequest& request);

// The file an upload is written to: "image.jpg" in a new private folder (mode 0700) of the
// user's temporary folder, made new (mode 0600, never through a link). The file and its folder
// go with the object, whatever was written.
class PhotoUploadFile {
public:
    PhotoUploadFile();
    ~PhotoUploadFile();
    PhotoUploadFile(const PhotoUploadFile&) = delete;
    PhotoUploadFile& operator=(const PhotoUploadFile&) = delete;

    bool IsReady() const { return !path_.empty(); }
    const std::string& Path() const { return path_; }
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
    std::string path_;
};

} // namespace host
