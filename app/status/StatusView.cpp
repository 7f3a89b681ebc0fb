/*
 * Decides caption fit: a 200-wide caption needs a 290-wide window.
 */
#include "status/StatusView.h"

namespace kestrum {

bool CaptionFits(int windowWidth, int captionWidth) { return windowWidth >= captionWidth + 90; }

}  // namespace kestrum
