// Catalog indexes: the comma-separated text files of the media folder with one item a line,
// read into a table of records keyed by numeric id. Six kinds, one per shape of line.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/core/fourcc.h"
#include "engine/core/medium.h"

// The common base of the records, so every kind can answer GetItem.
struct GMIndexItem {};

struct GMBodyItem : GMIndexItem {
    std::string thumbnail, nameplate, picture;
    int32_t faceX = 0, faceY = 0, saturation = 0, lightness = 0;
};

struct GMColorItem : GMIndexItem {
    std::string thumbnail, nameplate;
    uint8_t red = 0, green = 0, blue = 0;
};

struct GMEyeshadowItem : GMIndexItem {
    std::string thumbnail, nameplate;
    uint8_t red = 0, green = 0, blue = 0;
    std::string colourPicture;
};

struct GMHairItem : GMIndexItem {
    std::string thumbnail, nameplate, picture;
    int32_t x = 0, y = 0;
    std::string backPicture;
};

struct GMLipstickItem : GMIndexItem {
    std::string thumbnail, nameplate;
    uint8_t red = 0, green = 0, blue = 0;
    int32_t opacity = 0; // percent
};

struct GMStuffItem : GMIndexItem {
    std::string thumbnail, nameplate, picture;
    int32_t x = 0, y = 0;
};

// The fields of one record line after its leading blanks. Every field but the last ends at a
// comma; the last is the rest of the line, commas and all. Each reader answers false when the
// line ends too early or the value breaks its rule.
class GMIndexLine {
public:
    explicit GMIndexLine(const char* text) : fText(text) {}
    // Decimal like atol (white space, a sign, digits; the rest of the field ignored; no digits
    // gives 0), but a value beyond 32 bits is refused.
    bool Number(int32_t& out);
    bool Byte(uint8_t& out) { return Ranged(out, 255); }
    bool Percent(int32_t& out);
    // A media file name, taken as written; it must stay inside the media folder.
    bool Name(std::string& out);
    bool LastName(std::string& out);

    static bool ParseNumber(const char* text, size_t length, int32_t& out);

private:
    bool Field(const char*& start, size_t& length);
    bool Ranged(uint8_t& out, int32_t max);

    const char* fText;
};

class GMIndex : public TMedium {
public:
    static constexpr uint32_t kTypeTag = FourCC(" Idx");

    GMIndex(const char* file, long flags, TScene* owner, long tag) : TMedium(file, flags, owner, tag) {}

    bool IsType(uint32_t tag) const override { return tag == kTypeTag || TMedium::IsType(tag); }
    uint32_t GetTypeTag() const override { return kTypeTag; }
    void Load() override = 0;
    void Unload() override = 0;
    // Both load first, so an index that did not load is read again.
    virtual long Count() = 0;
    virtual GMIndexItem* GetItem(long id) = 0;

    bool IsLoaded() const { return (GetState() & kMediumLoaded) != 0; }

protected:
    // Reads the file line by line, handing each record line to parse, which answers false to stop.
    // A missing file throws VLMissingMediaException; a stop leaves the index not loaded.
    void ReadIndex(bool (*parse)(GMIndex* self, GMIndexLine& line));
};

template <class Record> struct GMRecordFields;

// One kind of index over its record type.
template <class Record, uint32_t Tag> class GMIndexOf : public GMIndex {
public:
    using Map = std::map<long, Record>;
    using Iterator = typename Map::const_iterator;
    using RecordType = Record;

    GMIndexOf(const char* file, long flags, TScene* owner, long tag) : GMIndex(file, flags, owner, tag) {}
    ~GMIndexOf() override { fItems.clear(); }

    bool IsType(uint32_t tag) const override { return tag == Tag || GMIndex::IsType(tag); }
    uint32_t GetTypeTag() const override { return Tag; }

    void Load() override {
        if (!IsLoaded())
            ReadIndex(&ParseRecord);
    }
    void Unload() override {
        if (!IsLoaded())
            return;
        fItems.clear();
        ClearState(kMediumLoaded);
        TMedium::Unload();
    }
    long Count() override {
        Load();
        return long(fItems.size());
    }
    Record* GetItem(long id) override {
        Load();
        auto found = fItems.find(id);
        return found == fItems.end() ? nullptr : &found->second;
    }
    // The records in ascending id order, as read so far (no load).
    const Map& Items() const { return fItems; }

private:
    static bool ParseRecord(GMIndex* self, GMIndexLine& line) {
        auto* index = static_cast<GMIndexOf*>(self);
        int32_t id = 0;
        if (!line.Number(id) || index->fItems.count(id))
            return false;
        Record record;
        if (!GMRecordFields<Record>::Read(line, record))
            return false;
        index->fItems.emplace(id, std::move(record));
        return true;
    }

    Map fItems;
};

template <> struct GMRecordFields<GMBodyItem> {
    static bool Read(GMIndexLine& l, GMBodyItem& r) {
        return l.Name(r.thumbnail) && l.Name(r.picture) && l.Number(r.faceX) && l.Number(r.faceY) &&
               l.Number(r.saturation) && l.Number(r.lightness) && l.LastName(r.nameplate);
    }
};
template <> struct GMRecordFields<GMColorItem> {
    static bool Read(GMIndexLine& l, GMColorItem& r) {
        return l.Name(r.thumbnail) && l.Byte(r.red) && l.Byte(r.green) && l.Byte(r.blue) &&
               l.LastName(r.nameplate);
    }
};
template <> struct GMRecordFields<GMEyeshadowItem> {
    static bool Read(GMIndexLine& l, GMEyeshadowItem& r) {
        return l.Name(r.thumbnail) && l.Name(r.colourPicture) && l.Byte(r.red) && l.Byte(r.green) &&
               l.Byte(r.blue) && l.LastName(r.nameplate);
    }
};
template <> struct GMRecordFields<GMHairItem> {
    static bool Read(GMIndexLine& l, GMHairItem& r) {
        return l.Name(r.thumbnail) && l.Name(r.picture) && l.Name(r.backPicture) && l.Number(r.x) &&
               l.Number(r.y) && l.LastName(r.nameplate);
    }
};
template <> struct GMRecordFields<GMLipstickItem> {
    static bool Read(GMIndexLine& l, GMLipstickItem& r) {
        return l.Name(r.thumbnail) && l.Byte(r.red) && l.Byte(r.green) && l.Byte(r.blue) &&
               l.Percent(r.opacity) && l.LastName(r.nameplate);
    }
};
template <> struct GMRecordFields<GMStuffItem> {
    static bool Read(GMIndexLine& l, GMStuffItem& r) {
        return l.Name(r.thumbnail) && l.Name(r.picture) && l.Number(r.x) && l.Number(r.y) &&
               l.LastName(r.nameplate);
    }
};

class GMBodyIndex : public GMIndexOf<GMBodyItem, FourCC("BIdx")> {
public:
    using GMIndexOf::GMIndexOf;
};
class GMColorIndex : public GMIndexOf<GMColorItem, FourCC("CIdx")> {
public:
    using GMIndexOf::GMIndexOf;
};
class GMEyeshadowIndex : public GMIndexOf<GMEyeshadowItem, FourCC("EIdx")> {
public:
    using GMIndexOf::GMIndexOf;
};
class GMHairIndex : public GMIndexOf<GMHairItem, FourCC("HIdx")> {
public:
    using GMIndexOf::GMIndexOf;
};
class GMLipstickIndex : public GMIndexOf<GMLipstickItem, FourCC("LIdx")> {
public:
    using GMIndexOf::GMIndexOf;
};
class GMStuffIndex : public GMIndexOf<GMStuffItem, FourCC("SIdx")> {
public:
    using GMIndexOf::GMIndexOf;
};
