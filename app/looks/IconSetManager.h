// The one picture source of the program: loads the icon sets of the "Icons" folder into one
// shared image list and answers lookups by icon ID, optionally for a contact's JID.
#pragma once

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

#include "looks/IconSet.h"
#include "looks/IconSetPattern.h"

namespace kestrum {

class TPackage;

class TIconSetManager {
 public:
  TIconSetManager() = default;
  TIconSetManager(const TIconSetManager&) = delete;
  TIconSetManager& operator=(const TIconSetManager&) = delete;

  // Loads every package of "<programDir>/Icons": each folder or zip archive in it, the folder
  // itself and the program folder, in that order (folder entries sorted by name ignoring case).
  // The first set loaded becomes the default set.
  void Load(const QString& programDir);
  // Loads one package; false when it has no readable "icondef.xml" and so adds no set.
  bool LoadPackage(const QString& path);
  bool LoadPackage(const TPackage& package);

  // Sets
  int SetCount() const { return static_cast<int>(sets_.size()); }
  TIconSet* SetAt(int index) const;                // none outside 0..SetCount()-1
  TIconSet* SetByName(const QString& name) const;  // ignoring case
  TIconSet* FindSet(const QString& name) const;    // exact name; the last match wins
  TIconSet* DefaultSet() const { return default_; }
  // The set named so (ignoring case) becomes the default; false, and no change, when none is.
  bool SelectDefaultSet(const QString& name);
  // The set whose pattern matches the JID, the set loaded last winning; else the default set.
  TIconSet* SetForJID(const QString& jid) const;
  // Removes the pattern (ignoring case) from every set.
  void RemovePattern(const QString& pattern);

  // Lookups; an empty JID means the default set.
  const TIconDef* FindIcon(const QString& id, const QString& jid = {}) const;
  int ImageIndex(const QString& id, const QString& jid = {}) const;
  // The picture for the ID at list size: the image list entry, else the blank picture.
  QImage Image(const QString& id, const QString& jid = {}) const;
  // Never null: the icon file's own pictures, else the image list entry, else the blank icon.
  // Icons are pixmaps, so these need the GUI application; images and indices do not.
  QIcon Icon(const QString& id, const QString& jid = {}) const;
  int ServiceImageIndex(const QString& serviceType) const;
  QIcon ServiceIcon(const QString& serviceType) const;

  // The shared image list.
  int ImageCount() const { return static_cast<int>(images_.size()); }
  QImage ImageAt(int index) const;  // the blank picture outside the list
  const QList<QImage>& Images() const { return images_; }
  QIcon IconAt(int index) const;  // the blank icon outside the list
  QIcon IconOf(const TIconDef* icon) const;
  static QIcon BlankIcon();

 private:
  const TIconDef* FindInSet(const TIconSet* set, const QString& id, QList<const TIconSet*>& searched) const;
  const TIconDef* FindServiceIcon(const QString& serviceType) const;
  const TJIDPattern& CompiledPattern(const QString& pattern) const;

  QList<QImage> images_;
  std::vector<std::unique_ptr<TIconSet>> sets_;
  TIconSet* default_ = nullptr;
  mutable QHash<QString, TJIDPattern> patterns_;  // compiled once; the contact list asks often
};

}  // namespace kestrum
