/*
 * Looks up one set's own icons by scanning from the back, so a later definition of the same ID
 * shadows an earlier one; includes are not followed here.
 */
#include "looks/IconSet.h"

namespace kestrum {

const TIconDef* TIconSet::FindOwnIcon(const QString& id) const {
  for (auto it = icons.rbegin(); it != icons.rend(); ++it)
    if (it->type == id) return &*it;
  return nullptr;
}

const TIconDef* TIconSet::FindOwnServiceIcon(const QString& serviceType) const {
  for (auto it = icons.rbegin(); it != icons.rend(); ++it)
    if (it->IsService() && it->serviceIds.contains(serviceType)) return &*it;
  return nullptr;
}

}  // namespace kestrum
