/*
 * Exercises the photo service on real files in a fresh temporary tree for each test. The fixture
 * points the process-wide service folder at that tree and clears it afterwards, so one test's
 * setting does not leak into the next. Tests place pictures in the inbox or beside it, call the
 * service, then compare the returned names with what lies on disk. Counting directory entries
 * shows that no temporary files stay behind.
 */
#include "host/photo_service.h"

#include <sys/stat.h>

#include "host/browser.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <stdlib.h>

namespace fs = std::filesystem;

class PhotoServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "corvella-photo-XXXXXX").string();
        // mkdtemp rewrites the X characters of pattern, so pattern holds the real folder name only
        // after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        // The service answers with canonical paths; a temporary folder reached through a link
        // would otherwise make the string comparisons fail.
        root = fs::canonical(pattern);
        // Only the Inbox is made here, so tests that save or print also cover the creation of the
        // Outbox.
        fs::create_directories(root / "PhotoService" / "Inbox");
        host::SetPhotoServiceFolder((root / "PhotoService").string());
    }
    void TearDown() override {
        host::SetPhotoServiceFolder("");
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void Offer(const std::string& name, const std::string& bytes) {
        // The stream is a temporary that closes at the end of the statement, so the bytes are on
        // disk before the service runs. Offering the same name again overwrites the earlier bytes.
        std::ofstream(root / "PhotoService" / "Inbox" / name, std::ios::binary) << bytes;
    }
    // A file that cannot be opened reads as an empty string, so comparing with non-empty text also
    // proves that the file exists.
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    fs::path root;
};

TEST_F(PhotoServiceTest, FoldersLieInTheServiceFolder) {
    EXPECT_EQ(host::PhotoServiceInbox(), (root / "PhotoService" / "Inbox").string());
    EXPECT_EQ(host::PhotoServiceOutbox(), (root / "PhotoService" / "Outbox").string());
    host::SetPhotoServiceFolder("");
    EXPECT_EQ(host::PhotoServiceInbox(), "");
    // The download folder is valid here, so the failure comes from the cleared service folder
    // alone.
    EXPECT_FALSE(host::DownloadPictures({(root / "Downloads").string(), "Corvella"}));
}

TEST_F(PhotoServiceTest, DownloadCopiesTheOfferedPicturesInNameOrder) {
    // Offered out of order, so the expected a, b sequence comes from sorting; the capital
    // extension has to be recognised and kept as written.
    Offer("b.JPG", "second");
    Offer("a.bmp", "first");
    Offer("notes.txt", "not a picture");
    Offer(".hidden.jpg", "hidden");
    // A directory with a picture's name and, below, a link to a real picture: both have a fitting
    // extension and are refused for their file type.
    fs::create_directories(root / "PhotoService" / "Inbox" / "folder.jpg");
    std::ofstream(root / "outside.jpg") << "outside";
    fs::create_symlink(root / "outside.jpg", root / "PhotoService" / "Inbox" / "link.jpg");

    // An engine path: backslashes, made when missing.
    const std::string folder = root.string() + "/Scrapbook\\PhotoNet online Downloads";
    host::PhotoDownload d = host::DownloadPictures({folder, "Corvella"});
    ASSERT_TRUE(d) << d.error;
    const fs::path downloads = root / "Scrapbook" / "PhotoNet online Downloads";
    EXPECT_EQ(d.folder, downloads.string());
    // An ASSERT, because the lines below index names and would read past the end if copies were
    // missing.
    ASSERT_EQ(d.names,
              (std::vector<std::string>{(downloads / "a.bmp").string(), (downloads / "b.JPG").string()}));
    EXPECT_EQ(Read(d.names[0]), "first");
    EXPECT_EQ(Read(d.names[1]), "second");
    // The offer stays, and nothing but the copies lands in the folder.
    EXPECT_TRUE(fs::exists(root / "PhotoService" / "Inbox" / "a.bmp"));
    EXPECT_EQ(std::distance(fs::directory_iterator(downloads), fs::directory_iterator()), 2);
}

TEST_F(PhotoServiceTest, ASecondDownloadNeverReplacesTheFirst) {
    Offer("face.jpg", "one");
    host::PhotoDownload first = host::DownloadPictures({(root / "Downloads").string(), ""});
    Offer("face.jpg", "two");
    // face.jpg is taken by the first download, so the second gets number 2, and the contents show
    // that neither copy touched the other.
    host::PhotoDownload second = host::DownloadPictures({(root / "Downloads").string(), ""});
    ASSERT_EQ(first.names.size(), 1u);
    ASSERT_EQ(second.names.size(), 1u);
    EXPECT_EQ(second.names[0], (root / "Downloads" / "face (2).jpg").string());
    EXPECT_EQ(Read(first.names[0]), "one");
    EXPECT_EQ(Read(second.names[0]), "two");
}

TEST_F(PhotoServiceTest, AnEmptyOrMissingInboxGivesNoPicture) {
    host::PhotoDownload d = host::DownloadPictures({(root / "Downloads").string(), ""});
    // An empty inbox is a success without pictures; a missing inbox or an empty request folder,
    // tried below, is a failure.
    EXPECT_TRUE(d);
    EXPECT_TRUE(d.names.empty());
    fs::remove_all(root / "PhotoService");
    EXPECT_FALSE(host::DownloadPictures({(root / "Downloads").string(), ""}));
    EXPECT_FALSE(host::DownloadPictures({"", ""}));
}

TEST_F(PhotoServiceTest, ASaveLandsInTheOutboxAndNeverReplacesAFileThere) {
    std::ofstream(root / "image.jpg", std::ios::binary) << "first";
    host::PhotoImageList list;
    EXPECT_FALSE(list.AddFile((root / "missing.jpg").string()));
    // A directory exists but is no regular file, so it is refused just like the missing path.
    EXPECT_FALSE(list.AddFile(root.string()));
    ASSERT_TRUE(list.AddFile((root / "image.jpg").string()));
    host::PhotoSaveAnswer one = host::SavePictures(list, {"", "Corvella"});
    // The list holds paths and not bytes, so the second save picks up the new contents under the
    // same entry.
    std::ofstream(root / "image.jpg", std::ios::binary) << "second";
    host::PhotoSaveAnswer two = host::SavePictures(list, {"", "Corvella"});
    ASSERT_TRUE(one) << one.error;
    ASSERT_TRUE(two) << two.error;
    const fs::path outbox = root / "PhotoService" / "Outbox";
    EXPECT_EQ(one.names, (std::vector<std::string>{(outbox / "image.jpg").string()}));
    EXPECT_EQ(two.names, (std::vector<std::string>{(outbox / "image (2).jpg").string()}));
    EXPECT_EQ(Read(outbox / "image.jpg"), "first");
    EXPECT_EQ(Read(outbox / "image (2).jpg"), "second");
    // Two entries for two saves: the temporary names used while copying are gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(outbox), fs::directory_iterator()), 2);
    host::SetPhotoServiceFolder("");
    EXPECT_FALSE(host::SavePictures(list, {"", ""}));
}

TEST_F(PhotoServiceTest, AnOrderGetsAFolderOfItsOwnWithThePictureAndAPageWhoseAddressPasses) {
    std::ofstream(root / "image.jpg", std::ios::binary) << "jpeg";
    host::PhotoImageList list;
    ASSERT_TRUE(list.AddFile((root / "image.jpg").string()));
    // The name carries characters that are special in HTML, so the page check below can tell
    // whether the title was escaped.
    host::PhotoPrintAnswer first = host::OrderPrints(list, {"", "Corvella <&>"});
    host::PhotoPrintAnswer second = host::OrderPrints(list, {"", "Corvella"});
    ASSERT_EQ(first.result, host::kPhotoOrderReady) << first.error;
    ASSERT_EQ(second.result, host::kPhotoOrderReady) << second.error;
    const fs::path outbox = root / "PhotoService" / "Outbox";
    EXPECT_EQ(first.folder, (outbox / "order-1").string());
    // The second order finds order-1 taken and moves on to the next number instead of adding to
    // it.
    EXPECT_EQ(second.folder, (outbox / "order-2").string());
    EXPECT_EQ(Read(outbox / "order-1" / "image.jpg"), "jpeg");
    EXPECT_EQ(first.address, host::FileAddress((outbox / "order-1" / "order.html").string()));
    EXPECT_TRUE(host::IsBrowserAddress(first.address));
    const std::string page = Read(outbox / "order-1" / "order.html");
    EXPECT_NE(page.find("Corvella &lt;&amp;&gt; print order"), std::string::npos);
    // The picture is addressed relative to the page, without a folder or scheme.
    EXPECT_NE(page.find("src=\"image.jpg\""), std::string::npos);
    // An empty list is turned down before a folder is made for it, and result keeps its default 0.
    EXPECT_EQ(host::OrderPrints(host::PhotoImageList(), {"", ""}).result, 0);
}

TEST_F(PhotoServiceTest, TheUploadFileIsNewAndPrivateAndGoesWithItsFolder) {
    // Declared outside the block so that the paths can still be checked after the upload object is
    // destroyed.
    std::string folder, path;
    {
        host::PhotoUploadFile upload;
        ASSERT_TRUE(upload.IsReady());
        folder = upload.Folder();
        path = upload.Path();
        EXPECT_EQ(fs::path(path).filename(), "image.jpg");
        EXPECT_EQ(fs::path(path).parent_path(), fs::path(folder));
        struct stat info;
        // lstat does not follow links, so these checks describe the folder and the file
        // themselves.
        ASSERT_EQ(lstat(folder.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        ASSERT_EQ(lstat(path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(info.st_size, 0);
        host::PhotoUploadFile other;
        EXPECT_NE(other.Folder(), folder); // each upload has its own folder
        // One write goes to the upload file and one to an extra file beside it; the folder can
        // only vanish if its whole contents are removed.
        std::ofstream(path, std::ios::binary) << "partial";
        std::ofstream(folder + "/left.tmp") << "a writer's leftover";
    }
    // symlink_status would also notice a dangling link left under either name, which a plain
    // exists would miss.
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder)));
}
