#include "classes/tempo_data.h"

namespace kelvaro {

TempoData& TempoData::instance() {
    static TempoData trace;
    return trace;
}

}  // namespace kelvaro
