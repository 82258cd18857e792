// Small pieces the beauty menu's files share: colours of catalog records and the tools the kit
// keeps by class type.
#pragma once

#include <cstdint>

#include "picturekit/tool_interface.h"
#include "picturekit/type_manager.h"

namespace headmenu {

// 0x00RRGGBB of a record's three bytes.
inline unsigned long ColourOf(uint8_t r, uint8_t g, uint8_t b) {
    return (unsigned long)r << 16 | (unsigned long)g << 8 | b;
}

template <class T> T* ToolOf(long type) {
    auto* tools = TypeManager<long, ToolInterface>::Instance();
    return tools ? dynamic_cast<T*>(tools->Lookup(type)) : nullptr;
}

} // namespace headmenu
