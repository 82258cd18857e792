// A text file read line by line (lines end in CR, LF or CR LF) whose lines can also be inserted,
// replaced and deleted in place.
#pragma once

#include <cstdint>

#include "engine/core/file.h"

class TTextFile : public TFile {
public:
    static constexpr int32_t kDefaultBufferSize = 256;

    TTextFile(const char* name, int32_t location, int32_t mode, uint32_t type, uint32_t creator);
    ~TTextFile() override;

    int32_t Open() override;
    int32_t Close() override;

    // The next line without its end, in the line buffer; null at the end of the file. A line of
    // buffer size - 1 characters or more is reported as too long and comes in pieces: the
    // character after a piece starts the next one, and no byte is lost.
    char* ReadLine() { return ReadLine(nullptr, 0); }
    // The same into dest, which holds destSize bytes (null dest: the line buffer).
    virtual char* ReadLine(char* dest, uint32_t destSize);
    // Inserts text and CR LF at the current position (after a line end first at the end of a last
    // line that has none); answers the new line counter.
    virtual int32_t InsertLine(const char* text);
    virtual void ReplaceLine(const char* text);
    // Removes the line at the current position, its end included, however long it is.
    virtual void DeleteLine();
    // To the start of line n (from 0); negative n does nothing. Stops at the end of a shorter file.
    virtual void SeekLine(int32_t n);
    virtual int32_t GetLineNumber() const { return fLineCount; }
    virtual void SetBufferSize(int32_t size);

    // Reads a whole line: what fits goes to dest (the line buffer when null), the rest of a longer
    // line is passed over and cut says so. Counts one line.
    char* ReadWholeLine(char* dest, uint32_t destSize, bool* cut);
    // True when the last ReadLine delivered only a piece of its line.
    bool WasLineCut() const { return fLineCut; }
    int32_t GetBufferSize() const { return fBufferSize; }

private:
    struct LineScan {
        bool found = false;   // a line was there (false at the end of the file)
        bool tooLong = false; // dest was filled
        bool more = false;    // the line goes on after what was stored
    };
    // Reads one line through TFile::Read, a byte at a time. With dest, stores at most size - 1
    // characters; without, passes over the whole line.
    LineScan ScanLine(char* dest, uint32_t size);
    bool PrepareBuffer();

    char* fLineBuffer = nullptr;
    int32_t fBufferSize = 0;
    int32_t fLineCount = 0;
    bool fLineCut = false;
};
