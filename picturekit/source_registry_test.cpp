/*
 * Checks how picture sources are registered, looked up and used to load files. The fixture builds
 * a GMSourceSet around a stub document reader, so a test starts with three sources in the shared
 * registry and ends with the registry deleted. Some tests query the registry directly; the loading
 * tests write files with the exporters, read them back through GBuffer::Load, which picks the
 * source, and compare pixels. The last test drives a QTIFSource of its own, without the registry.
 */
#include "picturekit/source_registry.h"

#include <gtest/gtest.h>

#include "engine/core/fourcc.h"
#include "picturekit/image_writers.h"
#include "picturekit/picture_files_test_support.h"
#include "picturekit/planar_export.h"
#include "picturekit/planar_source.h"
#include "picturekit/qtif_source.h"
#include "picturekit/source_set.h"

using namespace kittest;

namespace {

// Stands in for the application's document reader.
class DocumentSource : public AcquireSource {
public:
    // With initOk false, Init fails, which lets a test watch the registry call InitFailed.
    explicit DocumentSource(bool initOk = true) : fInitOk(initOk) {}
    bool Acquire(GBufferImp** out, TFile*, long) override {
        *out = nullptr;
        return false;
    }
    uint32_t GetType() override { return FourCC("ZqbF"); }
    std::vector<SourceFileType> GetFileTypes() override {
        // IsListed() passes on the flag GMSourceSet set to false, so this type shows up as
        // unlisted in the registry's list.
        return {SourceFileType{FourCC("ZqbF"), "cvb", "Corvella Beauty File", IsListed(), false}};
    }
    bool CanRead(TFile*) override { return false; }
    bool Init() override { return fInitOk; }
    void InitFailed() override { ++failures; }
    int failures = 0;

private:
    bool fInitOk;
};

// BMP files carry no alpha: they read back opaque.
std::vector<uint32_t> Opaque(std::vector<uint32_t> colours) {
    // The vector was taken by value, so the caller's expected colours keep their alpha for further
    // comparisons.
    for (uint32_t& p : colours)
        p |= 0xFF000000u;
    return colours;
}

std::string TypeText(uint32_t code) {
    return vistrel::FourCCToText(code).text;
}

} // namespace

class SourceRegistryTest : public PictureFileTest {
protected:
    // The base fixture is set up first and torn down last, so the sources live entirely inside its
    // lifetime.
    void SetUp() override {
        PictureFileTest::SetUp();
        set = std::make_unique<GMSourceSet>(new DocumentSource);
    }
    void TearDown() override {
        // Destroying the set deletes the registry singleton too, so registrations cannot leak into
        // the next test.
        set.reset();
        PictureFileTest::TearDown();
    }
    // Looked up on each call instead of being kept, because the instance is deleted with the set.
    AcquireRegistry* registry() { return AcquireRegistry::Instance(); }
    std::unique_ptr<GMSourceSet> set;
};

TEST_F(SourceRegistryTest, ListsEveryFileTypeInTypeOrder) {
    std::vector<std::string> types, extensions;
    for (const SourceFileType& t : registry()->GetAllFileTypes()) {
        types.push_back(TypeText(t.type));
        extensions.push_back(t.extension);
    }
    // The order follows the codes the sources are registered under, Plnr, ZqbF, qtif, and not the
    // order of registration, where the document reader comes last. Inside one source its own order
    // stays: JPEG comes before BMP although B sorts before J.
    EXPECT_EQ(types, (std::vector<std::string>{"Plnr", "ZqbF", "JPEG", "BMP ", "TPIC", "PICT", "GIFf"}));
    EXPECT_EQ(extensions, (std::vector<std::string>{"plr", "cvb", "jpg", "bmp", "tga", "pic", "gif"}));
    const auto all = registry()->GetAllFileTypes();
    EXPECT_FALSE(all[0].listed);
    EXPECT_FALSE(all[1].listed);
    EXPECT_TRUE(all[2].listed);
    EXPECT_STREQ(all[6].description, "CompuServe GIF files");
}

TEST_F(SourceRegistryTest, FindsSourcesByExtensionAndFileType) {
    // at() throws when the code is missing, so a source that failed to register ends the test
    // here.
    auto* quickTime = registry()->GetMap().at(FourCC("qtif"));
    auto* planar = registry()->GetMap().at(FourCC("Plnr"));
    // The match ignores case. The second argument, when true, limits the search to listed types,
    // which is why "plr" is found with false and not with true.
    EXPECT_EQ(registry()->FindByExtension("JPG", false), quickTime);
    EXPECT_EQ(registry()->FindByExtension("plr", true), nullptr);
    EXPECT_EQ(registry()->FindByExtension("plr", false), planar);
    EXPECT_EQ(registry()->FindByExtension("png", false), nullptr);
    EXPECT_EQ(registry()->FindByExtension(nullptr, false), nullptr);
    EXPECT_EQ(registry()->FindByType(FourCC("GIFf"), true), quickTime);
    // qtif is the code the source is registered under, not one of the file types it reports, so a
    // search by file type misses it.
    EXPECT_EQ(registry()->FindByType(FourCC("qtif"), false), nullptr);
    EXPECT_EQ(registry()->FindByType(FourCC("Plnr"), true), nullptr);
}

TEST_F(SourceRegistryTest, ASecondSourceUnderATypeReplacesTheFirstAndInitFailuresAreTold) {
    // This source lives on the stack, so the registry must stop pointing at it before the test
    // returns.
    DocumentSource replacement(false);
    registry()->Register(FourCC("ZqbF"), &replacement);
    // A failed Init is reported once but does not keep the source out: the lookup below still
    // finds it.
    EXPECT_EQ(replacement.failures, 1);
    EXPECT_EQ(registry()->FindByExtension("cvb", false), &replacement);
    // Registering null leaves the present entry in place instead of clearing it.
    registry()->Register(FourCC("ZqbF"), nullptr);
    EXPECT_EQ(registry()->FindByExtension("cvb", false), &replacement);
    // Put the set's own source back before it goes.
    registry()->Register(FourCC("ZqbF"), set->GetSources().face);
}

TEST_F(SourceRegistryTest, LoadChoosesByExtensionThenByContent) {
    auto picture = MakePicture(9, 4);
    const std::vector<uint32_t> colours = PixelsOf(*picture);
    {
        // The upper-case extension checks that loading ignores case as well. The inner scope
        // closes both written files before they are opened for reading.
        auto file = Open("Pict.PLR", 1);
        ASSERT_TRUE(PlanarExport().Export(picture.get(), file.get(), nullptr));
        auto bmp = Open("noext", 1);
        ASSERT_TRUE(DIBExport().Export(picture.get(), bmp.get(), nullptr));
    }
    GBuffer planar;
    auto file = Open("Pict.PLR");
    ASSERT_TRUE(planar.Load(file.get()));
    EXPECT_EQ(PixelsOf(planar), colours);

    // A BMP without an extension is told by its first bytes; its alpha comes back opaque.
    std::filesystem::create_directories(root + "dir.plr");
    // The directory name ends in .plr while the file has no extension. Taking the text after the
    // last dot of the whole path would wrongly choose the planar reader.
    std::filesystem::rename(root + "noext", root + "dir.plr/noext");
    GBuffer bmp;
    auto bmpFile = Open("dir.plr/noext");
    ASSERT_TRUE(bmp.Load(bmpFile.get()));
    EXPECT_EQ(PixelsOf(bmp), Opaque(colours));

    // Nothing reads it: the picture is left without storage.
    auto junk = Store("junk", ToBytes("not a picture"));
    GBuffer none;
    EXPECT_FALSE(none.Load(junk.get()));
    EXPECT_FALSE(none.HasStorage());
    auto wrong = Store("wrong.jpg", ToBytes("not a picture"));
    // Here the extension does name a source, but the content is no picture, so the load must fail
    // just as it does for the file no source claims.
    EXPECT_FALSE(none.Load(wrong.get()));
    EXPECT_EQ(none.GetImp(), nullptr);
}

TEST_F(SourceRegistryTest, WrittenBmpAndTargaFilesReadBackToTheSourceColours) {
    auto picture = MakePicture(5, 3);
    const std::vector<uint32_t> colours = PixelsOf(*picture);
    {
        auto bmp = Open("p.bmp", 1);
        ASSERT_TRUE(DIBExport().Export(picture.get(), bmp.get(), nullptr));
        auto tga = Open("p.tga", 1);
        ASSERT_TRUE(TargaExport().Export(picture.get(), tga.get(), nullptr));
    }
    GBuffer fromBmp, fromTga;
    auto bmp = Open("p.bmp");
    auto tga = Open("p.tga");
    ASSERT_TRUE(fromBmp.Load(bmp.get()));
    ASSERT_TRUE(fromTga.Load(tga.get()));
    EXPECT_EQ(PixelsOf(fromTga), colours); // alpha kept
    EXPECT_EQ(PixelsOf(fromBmp), Opaque(colours));
}

TEST_F(SourceRegistryTest, QuickTimeSourceReadsAPartOfAFileAndKeepsThePositionWhenProbing) {
    auto picture = MakePicture(4, 4);
    {
        auto file = Open("two.bin", 1);
        // The file becomes 4 bytes of head, 18 of Targa header, 4 x 4 x 4 = 64 of pixels and 4 of
        // tail, 90 in all.
        ASSERT_EQ(file->Write("head", 4), 4u);
        ASSERT_TRUE(TargaExport().Export(picture.get(), file.get(), nullptr));
        ASSERT_EQ(file->Write("tail", 4), 4u);
    }
    auto file = Open("two.bin");
    // Starting at 4 instead of 0 shows that the probe restores the caller's position and does not
    // simply rewind.
    file->Seek(4);
    QTIFSource source;
    GBufferImp* imp = nullptr;
    // Targa files have no signature: found by extension only, so the content probe says no.
    EXPECT_FALSE(source.CanRead(file.get()));
    EXPECT_EQ(file->Tell(), 4);
    // Exactly the Targa's bytes, given as the parameter; the trailing bytes are not read.
    auto tga = Open("two.tga");
    std::filesystem::copy_file(root + "two.bin", root + "two.tga");
    tga->Seek(4);
    ASSERT_TRUE(source.Acquire(&imp, tga.get(), 18 + 64));
    GBuffer read(imp);
    EXPECT_EQ(PixelsOf(read), PixelsOf(*picture));
    // Reading stops at byte 86, just before the tail.
    EXPECT_EQ(tga->Tell(), 4 + 18 + 64);
    tga->Seek(4);
    EXPECT_FALSE(source.Acquire(&imp, tga.get(), 100000)); // more than the file holds
}
