#include "mainwindow/orvaneFrm.h"

namespace mainwindow {

void orvaneFrm::songsPic_Click() {
    // The iPod song list arrives with the song list panel's own handlers.
}

} // namespace mainwindow
