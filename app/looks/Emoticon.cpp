/*
 * Gives a scheme's emoticon by index, checked against Count() before the vector is indexed.
 */
#include "looks/Emoticon.h"

#include "kapi/Error.h"

namespace kestrum {

const TEmoticon& TEmoticonScheme::Emoticon(int index) const {
  if (index < 0 || index >= Count()) throw kapi::ListIndexError(index);
  return emoticons[static_cast<size_t>(index)];
}

}  // namespace kestrum
