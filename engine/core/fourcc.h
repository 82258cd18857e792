// The engine's four-character codes are the host's (host/fourcc.h).
#pragma once

#include "host/fourcc.h"

namespace vistrel {
using host::FourCC;
using host::FourCCText;
using host::FourCCToText;
} // namespace vistrel

using vistrel::FourCC;
