// The stand-in for the online photo service and its client library. The service lives in two
// folders beside the scrapbook: PhotoService/Inbox holds the pictures it offers for download and
// PhotoService/Outbox receives what the user sends it (saved pictures and print orders; those
// roads come with the scrapbook's output and add their calls here).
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

} // namespace host
