/*
 * Keeps one process-wide, unowned drive pointer, null until one is installed.
 */
#include "host/cd.h"

namespace host {
namespace {

CDDrive* sDrive = nullptr;

} // namespace

CDDrive* GetCDDrive() {
    return sDrive;
}

void SetCDDrive(CDDrive* drive) {
    sDrive = drive;
}

} // namespace host
