/*
 * Reset restores every TAlpha field by assigning a value-initialised instance.
 */
#include "imaging/pvImageProcs.h"

namespace pv {

void TAlpha::Reset() { *this = TAlpha{}; }

}  // namespace pv
