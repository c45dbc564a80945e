#include "text/natural_order.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using Names = std::vector<std::string>;

// Port lists as the systems give them, and as a user reads them.
TEST(NaturalOrder, NumbersInNamesGoByTheirValue) {
    const std::pair<Names, Names> cases[] = {
        {{"COM10", "COM2", "COM1", "COM3"}, {"COM1", "COM2", "COM3", "COM10"}},
        {{"COM100", "COM20", "COM9"}, {"COM9", "COM20", "COM100"}},
        {{"/dev/ttyUSB10", "/dev/ttyACM0", "/dev/ttyUSB9", "/dev/ttyS0"},
         {"/dev/ttyACM0", "/dev/ttyS0", "/dev/ttyUSB9", "/dev/ttyUSB10"}},
        {{"COM01", "COM1", "COM001"}, {"COM001", "COM01", "COM1"}},  // equal values: byte order
        {{"COM", "COM1", "CO"}, {"CO", "COM", "COM1"}},
        {{"COM99999999999999999999999", "COM100000000000000000000000"},
         {"COM99999999999999999999999", "COM100000000000000000000000"}},  // past 64 bits
        {{"port2b", "port2a", "port10a"}, {"port2a", "port2b", "port10a"}},
    };
    for (auto [names, sorted] : cases) {
        sortNaturally(names);
        EXPECT_EQ(names, sorted);
    }
    EXPECT_FALSE(naturalLess("COM7", "COM7"));
}

}  // namespace
}  // namespace kelvaro
