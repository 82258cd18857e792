// The millisecond clock: a wrapping 32-bit count, and waits on it.
#pragma once

#include <cstdint>

namespace host {

uint32_t Milliseconds();
// Gives the processor away for about ms milliseconds and brings the input state up to date, so
// busy loops that poll keys see them change. The headless clock advances by ms.
void Wait(uint32_t ms);

} // namespace host
