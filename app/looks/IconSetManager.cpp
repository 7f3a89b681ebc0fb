/*
 * Builds the program's icon sets from packages and resolves icon IDs against them. LoadPackage
 * parses a package's icondef.xml into a TIconSet, or into an existing set of the same name
 * ignoring case. It appends every decoded graphic to images_ and stores that position in the icon.
 * Lookups pick a set by JID pattern or else the default, then search it and its includes depth
 * first.
 */
#include "looks/IconSetManager.h"

#include <QDir>
#include <QPixmap>

#include "looks/IconSetImages.h"
#include "looks/IconSetPackage.h"
#include "looks/IconSetXml.h"

namespace kestrum {

namespace {
const QString kIconDef = QStringLiteral("icondef.xml");
}

void TIconSetManager::Load(const QString& programDir) {
  const QString iconsDir = programDir + QStringLiteral("/Icons");
  if (!QFileInfo(iconsDir).isDir()) return;
  // The folder itself and its parent come first, as the listing of the original platform had
  // them, so that an "icondef.xml" placed directly there is loaded too.
  QStringList places{iconsDir, programDir};
  const QDir dir(iconsDir);
  // Entries are both folders and files. TPackage::Open turns files into zip packages, and anything
  // that opens as neither is skipped.
  for (const QString& entry :
       dir.entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
    places << dir.filePath(entry);
  for (const QString& place : places) LoadPackage(place);
}

bool TIconSetManager::LoadPackage(const QString& path) {
  const auto package = TPackage::Open(path);
  return package && LoadPackage(*package);
}

bool TIconSetManager::LoadPackage(const TPackage& package) {
  const auto xml = package.Read(kIconDef);
  if (!xml) return false;
  const auto root = ParseIconDefXml(*xml);
  if (!root) return false;

  const QString name = root->ChildText(QStringLiteral("name"));
  // A later package whose set name already exists, in any case, adds its includes and icons to
  // that set and replaces its name, version and description. Because own lookups search from the
  // back, its icons shadow earlier ones with the same ID.
  TIconSet* set = SetByName(name);
  const bool isNew = set == nullptr;
  if (isNew) {
    sets_.push_back(std::make_unique<TIconSet>());
    set = sets_.back().get();
  }
  set->name = name;
  set->version = root->ChildText(QStringLiteral("version"));
  set->description = root->ChildText(QStringLiteral("description"));

  for (const TIconDefElement& child : root->children) {
    if (child.name == QLatin1String("include")) {
      set->includes << child.text.trimmed();
    } else if (child.name == QLatin1String("icon")) {
      TIconDef icon;
      icon.type = child.Attribute(QStringLiteral("type"));
      if (const TIconDefElement* graphic = child.Child(QStringLiteral("graphic"))) {
        const auto format = GraphicFormatFromType(graphic->Attribute(QStringLiteral("type")));
        const auto data = format ? package.Read(graphic->text.trimmed()) : std::nullopt;
        // An unknown graphic type, a missing file or data that does not decode leaves imageIndex
        // at -1. The picture is appended before its index is stored, so any index refers to an
        // existing entry.
        if (const auto loaded = data ? TIconSetImages::Load(*data, *format) : std::nullopt) {
          icon.iconFrames = loaded->iconFrames;
          icon.imageIndex = static_cast<int>(images_.size());
          images_ << loaded->listImage;
        }
      }
      if (icon.IsService())
        for (const TIconDefElement& id : child.children)
          if (id.name == QLatin1String("id")) icon.serviceIds << id.text.trimmed();
      set->icons.push_back(std::move(icon));
    }
  }
  // sets_ cannot be empty here, so the first set ever created becomes the default once; later
  // loads leave it alone.
  if (!default_) default_ = sets_.front().get();
  return true;
}

TIconSet* TIconSetManager::SetAt(int index) const {
  return index >= 0 && index < SetCount() ? sets_[static_cast<size_t>(index)].get() : nullptr;
}

TIconSet* TIconSetManager::SetByName(const QString& name) const {
  for (const auto& set : sets_)
    if (set->name.compare(name, Qt::CaseInsensitive) == 0) return set.get();
  return nullptr;
}

TIconSet* TIconSetManager::FindSet(const QString& name) const {
  TIconSet* found = nullptr;
  for (const auto& set : sets_)
    if (set->name == name) found = set.get();
  return found;
}

bool TIconSetManager::SelectDefaultSet(const QString& name) {
  TIconSet* set = SetByName(name);
  if (!set) return false;
  default_ = set;
  return true;
}

const TJIDPattern& TIconSetManager::CompiledPattern(const QString& pattern) const {
  auto it = patterns_.find(pattern);
  // Each distinct pattern text is compiled only once and then served from the cache.
  if (it == patterns_.end()) it = patterns_.insert(pattern, TJIDPattern(pattern));
  return *it;
}

TIconSet* TIconSetManager::SetForJID(const QString& jid) const {
  TIconSet* answer = default_;
  // With no sets loaded, default_ is null. The answer is then null for any JID that no pattern
  // matches.
  if (jid.isEmpty()) return answer;
  for (const auto& set : sets_)
    for (const QString& pattern : set->patterns)
      if (CompiledPattern(pattern).Matches(jid)) answer = set.get();
  return answer;
}

void TIconSetManager::RemovePattern(const QString& pattern) {
  for (const auto& set : sets_)
    set->patterns.removeIf([&](const QString& p) { return p.compare(pattern, Qt::CaseInsensitive) == 0; });
}

const TIconDef* TIconSetManager::FindInSet(const TIconSet* set, const QString& id,
                                           QList<const TIconSet*>& searched) const {
  // searched breaks include cycles: if A includes B and B includes A, a miss visits each once and
  // returns none. An include that names no set arrives here as null.
  if (!set || searched.contains(set)) return nullptr;
  searched << set;
  if (const TIconDef* own = set->FindOwnIcon(id)) return own;
  for (const QString& include : set->includes)
    if (const TIconDef* found = FindInSet(FindSet(include), id, searched)) return found;
  return nullptr;
}

const TIconDef* TIconSetManager::FindIcon(const QString& id, const QString& jid) const {
  QList<const TIconSet*> searched;
  return FindInSet(SetForJID(jid), id, searched);
}

int TIconSetManager::ImageIndex(const QString& id, const QString& jid) const {
  const TIconDef* icon = FindIcon(id, jid);
  return icon ? icon->imageIndex : -1;
}

QImage TIconSetManager::Image(const QString& id, const QString& jid) const { return ImageAt(ImageIndex(id, jid)); }

QIcon TIconSetManager::Icon(const QString& id, const QString& jid) const { return IconOf(FindIcon(id, jid)); }

const TIconDef* TIconSetManager::FindServiceIcon(const QString& serviceType) const {
  // Service icons come only from the default set's own icons; includes and JID patterns are not
  // consulted.
  return default_ ? default_->FindOwnServiceIcon(serviceType) : nullptr;
}

int TIconSetManager::ServiceImageIndex(const QString& serviceType) const {
  const TIconDef* icon = FindServiceIcon(serviceType);
  return icon ? icon->imageIndex : -1;
}

QIcon TIconSetManager::ServiceIcon(const QString& serviceType) const { return IconOf(FindServiceIcon(serviceType)); }

QImage TIconSetManager::ImageAt(int index) const {
  return index >= 0 && index < ImageCount() ? images_[index] : TIconSetImages::Blank();
}

QIcon TIconSetManager::IconAt(int index) const {
  return index >= 0 && index < ImageCount() ? QIcon(QPixmap::fromImage(images_[index])) : BlankIcon();
}

QIcon TIconSetManager::IconOf(const TIconDef* icon) const {
  if (!icon) return BlankIcon();
  // An icon file's frames are added as separate pixmaps so QIcon can pick the size nearest each
  // request. Other graphics use their list picture.
  if (!icon->iconFrames.isEmpty()) {
    QIcon own;
    for (const QImage& frame : icon->iconFrames) own.addPixmap(QPixmap::fromImage(frame));
    return own;
  }
  return IconAt(icon->imageIndex);
}

QIcon TIconSetManager::BlankIcon() { return QIcon(QPixmap::fromImage(TIconSetImages::Blank())); }

}  // namespace kestrum
