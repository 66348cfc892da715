#pragma once

namespace kv {

// Settles how the windows reach the display; call it before the QApplication is made.
//
// On X11 Qt puts each repainted region on the screen through shared memory (MIT-SHM), and
// before it paints into that memory again it waits for the X server to have read it: one round
// trip to the server for every repaint. The windows repaint small regions (a label, a value box,
// a strip of the chart), for which sending the pixels with the request costs less than that
// wait. So shared memory is off unless QT_XCB_NO_MITSHM is set already, which then decides.
void PrepareQtPlatform();

}  // namespace kv
