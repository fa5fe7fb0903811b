#include "Beall.h"

namespace lodrin {

TBeall &Beall()
{
    static TBeall settings;
    return settings;
}

} // namespace lodrin
