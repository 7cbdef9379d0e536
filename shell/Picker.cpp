// The verse picker: two snapping columns of rows, Go and Go_Back.
#include "shell/RootClip.h"

namespace shell {

void RootClip::totalsloks_function() {}
void RootClip::getverseNO2(rt::Event&) {}
void RootClip::setverse(rt::Event&) {}

}  // namespace shell
