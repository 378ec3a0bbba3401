#include "catalogue/PictureCamera.h"

namespace camera {

namespace {
Opener& opener() {
    static Opener o;
    return o;
}
Closer& closer() {
    static Closer c;
    return c;
}
}  // namespace

void setCamera(Opener open, Closer close) {
    opener() = std::move(open);
    closer() = std::move(close);
}

bool openFor(PictureTarget* target) {
    if (!opener()) return false;
    opener()(target);
    return true;
}

void closeFor(PictureTarget* target) {
    if (closer()) closer()(target);
}

}  // namespace camera
