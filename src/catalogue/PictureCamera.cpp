/*
 * Forwards to the camera::Window in the typed registry. With none registered, openFor returns
 * false and closeFor does nothing.
 */
#include "catalogue/PictureCamera.h"

#include "core/Registry.h"

namespace camera {

bool openFor(PictureTarget* target) {
    Window* w = registry::get<Window>();
    if (!w) return false;
    w->openFor(target);
    return true;
}

void closeFor(PictureTarget* target) {
    if (Window* w = registry::get<Window>()) w->closeFor(target);
}

}  // namespace camera
