// Reads arbitrary bytes as a text file line by line, checks that no byte but the line ends is lost,
// then edits a writable copy in place.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/core/text_file.h"
#include "fuzz/scratch_folder.h"
#include "host/headless/headless_dialogs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16)
        return 0;
    const std::string path = StoreScratchFile("text.txt", data, size);
    host::headless::ResetMessageBoxes();
    std::string bytes((const char*)data, size);

    {
        TTextFile file(path.c_str(), 0, 0, 0, 0);
        if (size > 0)
            file.SetBufferSize(2 + data[0] % 300);
        std::string joined;
        while (char* line = file.ReadLine())
            joined += line;
        // Every byte comes back except the line ends (a NUL ends a C string early, so skip those).
        if (bytes.find('\0') == std::string::npos) {
            std::string expected;
            for (char c : bytes)
                if (c != '\r' && c != '\n')
                    expected += c;
            if (joined != expected)
                __builtin_trap();
        }
    }

    {
        TTextFile file(path.c_str(), 0, 1, 0, 0);
        // Edits driven by the bytes: the line to work on and the text to insert.
        for (size_t i = 0; i + 1 < size && i < 24; i += 2) {
            file.SeekLine(data[i] % 8);
            int32_t before = file.GetLength();
            switch (data[i + 1] % 3) {
            case 0: {
                std::string text(bytes.substr(i, data[i + 1] % 40));
                text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
                file.InsertLine(text.c_str());
                if (file.GetLength() != before + (int32_t)text.size() + 2)
                    __builtin_trap();
                break;
            }
            case 1:
                file.DeleteLine();
                if (file.GetLength() > before)
                    __builtin_trap();
                break;
            default:
                file.ReplaceLine("replaced");
                break;
            }
        }
    }
    if (!host::headless::MessageBoxCalls().empty())
        __builtin_trap(); // the file was there all along
    return 0;
}
