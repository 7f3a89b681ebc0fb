// A non-owning way back to the connection for objects the connection itself holds (roster,
// handlers, requests, steps): a counted reference there would keep the connection alive for
// ever. The connection clears the link when it goes.
#pragma once

#include <memory>
#include <stdexcept>

#include "StanzerConnection.h"

namespace stanzer {

struct StanzerLink {
  StanzerConnection* stanzer = nullptr;
};
using StanzerLinkPtr = std::shared_ptr<StanzerLink>;

}  // namespace stanzer
