// A folder of its own for a test, removed with everything in it when the test ends.
#pragma once

#include "files/temporary_folder.h"

namespace kelvaro::test {

using kelvaro::TemporaryFolder;

}  // namespace kelvaro::test
