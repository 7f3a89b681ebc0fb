// The roster tree of the main window: headers, groups, contacts, info and transfer rows. It
// keeps no roster of its own; contact rows point at their roster items and are found through
// an index on the address, not by walking the rows.
#pragma once

#include <QHash>
#include <QList>
#include <QStringList>
#include <QTreeView>

#include <memory>
#include <optional>
#include <vector>

#include "contacts/ContactListOptions.h"
#include "contacts/ContactNode.h"

class QMimeData;

namespace kestrum {

class ContactListDelegate;
class ContactTreeModel;
class TIconSetManager;
class Timer;
class TimerFactory;

enum class ContactDropMode { Above, OnNode, Below };

class TContactListEx : public QTreeView {
  Q_OBJECT

 public:
  // The blink timer (500 ms) comes from the factory; it runs while some row blinks.
  explicit TContactListEx(TimerFactory& timers, QWidget* parent = nullptr);
  ~TContactListEx() override;

  const TContactListOptions& Options() const { return options_; }
  void SetOptions(const TContactListOptions& options);
  void SetHideOfflineContacts(bool hide);
  void SetIcons(const TIconSetManager* icons);
  void SetBackground(const QColor& color);
  void SetHintsEnabled(bool on);

  TContactNodeData* OnlineHeader() const { return onlineHeader_; }
  TContactNodeData* OfflineHeader() const { return offlineHeader_; }
  ContactTreeModel& Model() const { return *model_; }

  void Reset();
  void AddGroup(const QString& name);
  void AddContact(const QString& group, std::shared_ptr<ContactItem> item);
  void RemoveContact(const QString& jid);
  void MoveContactToGroup(const QString& group, const ContactItem& item);
  TContactNodeData* AddInfoNode(TContactNodeData* parent, const QString& text);
  TContactNodeData* AddTransferNode(const QString& jid, int imageIndex, const QColor& barColor);
  void SetTransferPercent(TContactNodeData* node, int percent);
  void SetNodeClickHandler(TContactNodeData* node, std::function<void(TContactListEx&)> handler);
  void SetContactImage(const QString& jid, int imageIndex);
  void SetEventImage(const QString& jid, int imageIndex);
  void MoveToTop(const QString& jid);
  void SetOnline(const QString& jid, bool online);
  bool IsOnline(const QString& jid) const;
  bool HasContact(const QString& jid) const;
  void SetBlinking(const QString& jid, bool on);
  bool BlinkTick();
  bool BlinkPhase() const { return blinkPhase_; }
  TContactNodeData* FindChild(TContactNodeData* parent, const QString& name) const;
  // Ignores letter case and any resource in the argument; a row's bare address matches first,
  // then its full one.
  TContactNodeData* FindContact(const QString& jid) const;
  TContactNodeData* FindContactByJID(const QString& fullJid) const;  // exact full address
  QStringList GroupNames() const;
  QStringList GroupMembers(const QString& group) const;
  void RenameGroup(const QString& oldName, const QString& newName);
  void RefreshAll();
  void RefreshNode(TContactNodeData* node);
  std::shared_ptr<ContactItem> FocusedItem() const;
  int CountContacts(bool online) const;
  void ShowNonEmptyGroups();
  void PurgeEmptyGroups();
  void ToggleGroup(TContactNodeData* group);
  // Starts in-place renaming of a group or contact row. A rename box that is destroyed before
  // editing ends or is cancelled still reports a changed text, but only while its row exists.
  void EditNode(TContactNodeData* node);

  // Remembered expansion of a group under one header; false when none is remembered.
  bool GroupInfo(const QString& name, bool online, bool* expanded) const;

  // Drag and drop inside this list. A drag held within autoScrollMargin() of the top or bottom
  // edge scrolls the list a row per tick of the scroll timer.
  TContactNodeData* DragNode() const { return dragNode_; }
  // What a drag begun in this list carries: the list and the focused item. The caller owns it.
  QMimeData* NewDragData() const;
  bool AcceptsDrop(const TContactNodeData* dragged, const TContactNodeData* target, ContactDropMode mode) const;
  void DropNode(TContactNodeData* dragged, TContactNodeData* target, ContactDropMode mode);
  ContactDropMode DropModeAt(const QPoint& viewportPos) const;

  TContactNodeData* NodeAt(const QModelIndex& index) const;
  QModelIndex IndexOf(const TContactNodeData* node) const;

 signals:
  void nodeDoubleClicked(kestrum::TContactNodeData* node);
  void nodeRightClicked(kestrum::TContactNodeData* node);
  void itemMoveGroup(std::shared_ptr<kestrum::ContactItem> item, const QString& group);
  void renamed(kestrum::TContactNodeData* node, const QString& text);
  void updateItemInfo(kestrum::TContactNodeData* node);
  // Each blink of the timer, with BlinkTick's answer (the tray blinks with it).
  void blinkTicked(bool result);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void startDrag(Qt::DropActions supportedActions) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  void commitData(QWidget* editor) override;
  void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
  // The rows draw their own marks; the tree's branch arrows stay away.
  void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}

 private:
  struct GroupState {
    bool expanded = true;
  };
  static QString Key(const QString& text) { return text.toUpper(); }
  static QString InfoKey(const QString& name, bool online);
  TContactNodeData* NewNode(TContactNodeData* parent, NodeKind kind, const QString& caption, int position = -1);
  void SetVisible(TContactNodeData* node, bool visible);
  void SetExpanded(TContactNodeData* node, bool expanded);
  void ShowIfNonEmpty(TContactNodeData* group);
  void DeleteNode(TContactNodeData* node);
  void Forget(TContactNodeData* node);  // drops a subtree from the index and the blink set
  void IndexContact(TContactNodeData* node);
  TContactNodeData* HeaderOf(const TContactNodeData* node) const;
  TContactNodeData* FindGroup(const TContactNodeData* header, const QString& name) const;
  // A row as its index knows it, taken before the owner may free it: checking it afterwards
  // never touches the row itself.
  struct NodeMark {
    const TContactNodeData* node = nullptr;
    bool group = false;
    QString key;
  };
  NodeMark Mark(const TContactNodeData* node) const;
  bool StillHere(const NodeMark& mark) const;
  void RefreshTree(TContactNodeData* node);
  bool IsOurDrag(const QDropEvent* event) const;
  TContactNodeData* DropTargetAt(const QPoint& pos) const;
  // Highlights the row an on-row drop at the point would land on; returns whether a drop there
  // is accepted.
  bool TrackDropTarget(const QPoint& pos, bool ourDrag);
  // -1 near the top edge, 1 near the bottom, else 0.
  int AutoScrollDirection(const QPoint& pos) const;
  void AutoScrollTick();
  void StopAutoScroll();
  void EditorOpened(QWidget* editor, TContactNodeData* node);
  void EditorGone(const QObject* editor);

  // The rename under way: what the box showed last, kept for when the box is destroyed.
  struct EditSession {
    const QObject* editor = nullptr;
    NodeMark row;
    QString text;
    bool modified = false;
  };

  TContactListOptions options_;
  ContactTreeModel* model_;
  ContactListDelegate* delegate_;
  std::unique_ptr<Timer> blinkTimer_;
  TContactNodeData* onlineHeader_ = nullptr;
  TContactNodeData* offlineHeader_ = nullptr;
  QHash<QString, GroupState> groupInfo_;
  QHash<QString, TContactNodeData*> groups_;  // InfoKey(name, online) to the group row
  // Upper-cased bare and full addresses to their rows. AddContact never adds a second row for
  // a bare address, so each key has one row.
  QHash<QString, TContactNodeData*> byBare_;
  QHash<QString, TContactNodeData*> byFull_;
  std::vector<TContactNodeData*> blinkSet_;
  bool blinkPhase_ = false;
  TContactNodeData* dragNode_ = nullptr;
  TContactNodeData* dropTarget_ = nullptr;
  std::unique_ptr<Timer> scrollTimer_;
  QPoint dragPos_;
  bool dragIsOurs_ = false;
  std::optional<EditSession> editing_;
  bool removingRows_ = false;
};

}  // namespace kestrum
