/*
 * Builds and drives the contact list as a QTreeView over a ContactTreeModel. Rows form a tree: one
 * header per shape (Online and Offline when the list separates them, else one header named by
 * rootNodeName), each group as a twin under every header, contacts under groups, and transfer rows
 * under contacts. The hashes byBare_, byFull_ and groups_ map keys to node pointers, and every
 * removal goes through DeleteNode so Forget drops those pointers before the model destroys the
 * rows. groupInfo_ remembers group expansion, a timer blinks contact icons, and drag and drop
 * moves contacts between groups or reorders groups. editing_ tracks the rename box so its text is
 * reported even after the box is gone.
 */
#include "contacts/TContactListEx.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <utility>

#include "contacts/ContactListDelegate.h"
#include "contacts/ContactTreeModel.h"
#include "core/TimerFactory.h"

namespace kestrum {

namespace {

// What a drag inside the contact lists carries: the list it began in and the focused item.
class ContactDragData final : public QMimeData {
 public:
  // Lets IsOurDrag refuse drags that began in another list.
  const TContactListEx* source = nullptr;
  // The item focused when the drag began; null for a group.
  std::shared_ptr<ContactItem> item;
};

// The format is set with empty data; IsOurDrag goes by the object's type, not by this format.
const QString kDragFormat = QStringLiteral("application/x-kestrum-contact");

// How often the list steps one line while a drag rests near the top or bottom edge.
constexpr std::chrono::milliseconds kAutoScrollInterval{50};

}  // namespace

// Model, delegate and both timers must exist before Reset, which clears timers and builds the
// headers.
TContactListEx::TContactListEx(TimerFactory& timers, QWidget* parent)
    : QTreeView(parent), model_(new ContactTreeModel(this)), delegate_(new ContactListDelegate(this)) {
  setModel(model_);
  setItemDelegate(delegate_);
  setHeaderHidden(true);
  setRootIsDecorated(false);
  setItemsExpandable(false);  // groups open and close through ToggleGroup only
  setExpandsOnDoubleClick(false);
  setUniformRowHeights(true);
  setIndentation(12);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Editing starts only from the edit key or EditNode, never from a click.
  setEditTriggers(QAbstractItemView::EditKeyPressed);
  setDragEnabled(true);
  setAcceptDrops(true);
  // The view draws no indicator line; the delegate paints the on-row target like a selected row
  // instead.
  setDropIndicatorShown(false);
  setDragDropMode(QAbstractItemView::DragDrop);
  setAccessibleName(tr("Contact list"));
  delegate_->SetOptions(options_);
  delegate_->SetBackground(palette().color(QPalette::Base));
  // The delegate asks per row, so only the node TrackDropTarget stored is highlighted.
  delegate_->isDropTarget = [this](const TContactNodeData* node) { return node != nullptr && node == dropTarget_; };
  connect(delegate_, &ContactListDelegate::renameRequested, this, &TContactListEx::renamed);
  connect(delegate_, &ContactListDelegate::editorOpened, this, &TContactListEx::EditorOpened);
  // Once the delegate lets the same box go, the session ends, so EditorGone later reports nothing
  // for it.
  connect(delegate_, &ContactListDelegate::editorReleased, this, [this](QWidget* editor) {
    if (editing_ && editing_->editor == editor) editing_.reset();
  });
  blinkTimer_ = timers.CreateTimer();
  // blinkTicked carries BlinkTick's result: true on each tick that shows the icons again.
  blinkTimer_->onTimeout = [this] { emit blinkTicked(BlinkTick()); };
  scrollTimer_ = timers.CreateTimer();
  scrollTimer_->onTimeout = [this] { AutoScrollTick(); };
  Reset();
}

TContactListEx::~TContactListEx() {
  // The rows go with the list, so a rename box destroyed after this point renames nothing; its
  // destruction must not reach a list that is half gone either.
  if (editing_) {
    disconnect(editing_->editor, nullptr, this, nullptr);
    editing_.reset();
  }
}

void TContactListEx::SetOptions(const TContactListOptions& options) {
  // A change of separation takes effect with the next Reset, as the rows are built for one shape.
  options_ = options;
  delegate_->SetOptions(options_);
  // Reapplies the hide flag so the offline header's visibility follows the new set.
  SetHideOfflineContacts(options.hideOfflineContacts);
  viewport()->update();
}

void TContactListEx::SetHideOfflineContacts(bool hide) {
  options_.hideOfflineContacts = hide;
  // Only the header row is hidden; its groups and contacts stay in the model and in every index.
  if (offlineHeader_ != nullptr) SetVisible(offlineHeader_, !hide);
}

void TContactListEx::SetIcons(const TIconSetManager* icons) {
  delegate_->SetIcons(icons);
  viewport()->update();
}

void TContactListEx::SetBackground(const QColor& color) {
  QPalette p = palette();
  p.setColor(QPalette::Base, color);
  // The Base colour fills the area below the rows, matching what the delegate paints.
  setPalette(p);
  delegate_->SetBackground(color);
  viewport()->update();
}

void TContactListEx::SetHintsEnabled(bool on) { model_->SetHintsEnabled(on); }

TContactNodeData* TContactListEx::NodeAt(const QModelIndex& index) const { return model_->NodeAt(index); }

QModelIndex TContactListEx::IndexOf(const TContactNodeData* node) const { return model_->IndexOf(node); }

QString TContactListEx::InfoKey(const QString& name, bool online) {
  // A group named "Friends" gets key "1FRIENDS" under the online header and "0FRIENDS" under the
  // offline one, so names match without regard to case and the twins never collide.
  return (online ? QStringLiteral("1") : QStringLiteral("0")) + name.toUpper();
}

TContactNodeData* TContactListEx::NewNode(TContactNodeData* parent, NodeKind kind, const QString& caption,
                                          int position) {
  auto node = std::make_unique<TContactNodeData>();
  node->kind = kind;
  node->caption = caption;
  // A negative position appends.
  if (position < 0) return model_->Append(parent, std::move(node));
  return model_->Insert(parent, position, std::move(node));
}

void TContactListEx::SetVisible(TContactNodeData* node, bool visible) {
  // node->visible mirrors the view's hidden state, so unchanged calls skip setRowHidden.
  if (node->visible == visible) return;
  node->visible = visible;
  // Uses the row number the model keeps current.
  setRowHidden(node->row, IndexOf(node->parent), !visible);
}

void TContactListEx::SetExpanded(TContactNodeData* node, bool expanded) {
  node->expanded = expanded;
  setExpanded(IndexOf(node), expanded);
}

void TContactListEx::ShowIfNonEmpty(TContactNodeData* group) {
  // Non-group nodes and null are ignored; a group is hidden exactly while it has no children.
  if (group != nullptr && group->kind == NodeKind::Group) SetVisible(group, !group->children.empty());
}

TContactNodeData* TContactListEx::HeaderOf(const TContactNodeData* node) const {
  const TContactNodeData* root = model_->Root();
  while (node != nullptr && node->parent != root) node = node->parent;
  return const_cast<TContactNodeData*>(node);
}

TContactNodeData* TContactListEx::FindGroup(const TContactNodeData* header, const QString& name) const {
  if (header == nullptr) return nullptr;
  // Any header other than onlineHeader_ selects the offline keys.
  return groups_.value(InfoKey(name, header == onlineHeader_), nullptr);
}

// Records a node with the key it is indexed under, so StillHere can tell later, without touching
// the node, whether the pointer still names a live row. Rows other than groups and contacts give
// an empty mark, which StillHere rejects.
TContactListEx::NodeMark TContactListEx::Mark(const TContactNodeData* node) const {
  if (node == nullptr) return {};
  if (node->kind == NodeKind::Group) return {node, true, InfoKey(node->caption, node->online)};
  if (node->kind == NodeKind::Contact) return {node, false, node->fullKey};
  return {};
}

bool TContactListEx::StillHere(const NodeMark& mark) const {
  if (mark.node == nullptr) return false;
  // A removed node was dropped from its hash by Forget, so the stored pointer is only compared,
  // never followed.
  if (mark.group) return groups_.value(mark.key, nullptr) == mark.node;
  return byFull_.value(mark.key, nullptr) == mark.node;
}

void TContactListEx::Reset() {
  // Every index is emptied before model_->Clear destroys the rows, so no hash is left holding
  // freed pointers.
  blinkSet_.clear();
  blinkTimer_->Stop();
  byBare_.clear();
  byFull_.clear();
  groups_.clear();
  dragNode_ = nullptr;
  dropTarget_ = nullptr;
  // offlineHeader_ is reassigned in both branches below.
  onlineHeader_ = nullptr;
  model_->Clear();
  TContactNodeData* root = model_->Root();
  if (options_.seperateOnlineOffline) {
    // Separated shape: onlineHeader_ then offlineHeader_, both open.
    onlineHeader_ = NewNode(root, NodeKind::Header, tr("Online"));
    offlineHeader_ = NewNode(root, NodeKind::Header, tr("Offline"));
    SetExpanded(onlineHeader_, true);
    SetExpanded(offlineHeader_, true);
    SetVisible(offlineHeader_, !options_.hideOfflineContacts);
  } else {
    // Single shape: onlineHeader_ stays null and offlineHeader_ is the only header.
    offlineHeader_ = NewNode(root, NodeKind::Header, options_.rootNodeName);
    SetExpanded(offlineHeader_, true);
  }
  // Forgets every remembered group expansion.
  groupInfo_.clear();
}

void TContactListEx::AddGroup(const QString& name) {
  // Every group has an offline twin, so its presence means the pair exists.
  if (FindGroup(offlineHeader_, name) != nullptr) return;
  bool expanded = true;
  // expanded starts true and turns false once a remembered collapsed record is found; a twin made
  // after that comes up collapsed and, if it has no record yet, is recorded collapsed. If the
  // online record says collapsed, both twins open collapsed.
  auto create = [&](TContactNodeData* header, bool online) {
    const QString key = InfoKey(name, online);
    auto info = groupInfo_.find(key);
    if (info == groupInfo_.end())
      groupInfo_.insert(key, GroupState{expanded});
    else if (!info->expanded)
      expanded = false;
    TContactNodeData* group = NewNode(header, NodeKind::Group, name);
    group->online = online;
    groups_.insert(key, group);
    SetVisible(group, false);  // shown once it has children
    SetExpanded(group, expanded);
  };
  if (onlineHeader_ != nullptr) create(onlineHeader_, true);
  create(offlineHeader_, false);
}

void TContactListEx::IndexContact(TContactNodeData* node) {
  // The keys are kept on the node so Forget removes exactly the entries made here. A second node
  // with the same key takes over the entry.
  node->bareKey = Key(node->item->BareJid());
  node->fullKey = Key(node->item->Jid());
  byBare_.insert(node->bareKey, node);
  byFull_.insert(node->fullKey, node);
}

void TContactListEx::AddContact(const QString& group, std::shared_ptr<ContactItem> item) {
  if (!item) return;
  // A known JID is moved to the group instead of being added twice.
  if (HasContact(item->Jid())) {
    MoveContactToGroup(group, *item);
    return;
  }
  TContactNodeData* parent = FindGroup(offlineHeader_, group);
  if (parent == nullptr) {
    AddGroup(group);
    parent = FindGroup(offlineHeader_, group);
  }
  // The caption stays empty; a contact's text comes from its item.
  TContactNodeData* node = NewNode(parent, NodeKind::Contact, {});
  node->item = std::move(item);
  node->expanded = true;  // its transfer rows show as soon as they come
  IndexContact(node);
  ShowIfNonEmpty(parent);
}

void TContactListEx::Forget(TContactNodeData* node) {
  // Children first, so transfer rows leave blinkSet_ and the drag pointers too.
  for (auto& child : node->children) Forget(child.get());
  if (node->kind == NodeKind::Contact) {
    // An entry is removed only while it still points at this node, so a newer node indexed under
    // the same key keeps its entry.
    if (byBare_.value(node->bareKey, nullptr) == node) byBare_.remove(node->bareKey);
    if (byFull_.value(node->fullKey, nullptr) == node) byFull_.remove(node->fullKey);
  }
  if (node->kind == NodeKind::Group) {
    const QString key = InfoKey(node->caption, node->online);
    if (groups_.value(key) == node) groups_.remove(key);
  }
  if (node->blinking) blinkSet_.erase(std::remove(blinkSet_.begin(), blinkSet_.end(), node), blinkSet_.end());
  // Clears pointers that drag handling would otherwise follow after the row is freed.
  if (dragNode_ == node) dragNode_ = nullptr;
  if (dropTarget_ == node) dropTarget_ = nullptr;
}

void TContactListEx::DeleteNode(TContactNodeData* node) {
  // Forget must run before Remove, which destroys the node and its subtree.
  Forget(node);
  model_->Remove(node);
  if (blinkSet_.empty()) blinkTimer_->Stop();
}

void TContactListEx::RemoveContact(const QString& jid) {
  TContactNodeData* node = FindContact(jid);
  if (node == nullptr) return;
  TContactNodeData* group = node->parent;
  DeleteNode(node);
  // The group is hidden if now empty; then pairs whose twins are both empty are deleted.
  ShowIfNonEmpty(group);
  PurgeEmptyGroups();
}

void TContactListEx::MoveContactToGroup(const QString& group, const ContactItem& item) {
  // Looked up through the bare JID, so any resource of a known contact finds its row.
  TContactNodeData* node = FindContact(item.BareJid());
  if (node == nullptr) return;
  AddGroup(group);
  // The target is the twin under the contact's own header, so an online contact stays under the
  // online header.
  TContactNodeData* target = FindGroup(HeaderOf(node), group);
  if (target == nullptr) return;
  TContactNodeData* old = node->parent;
  if (old->caption != group) {
    // The contact goes to the top of its new group.
    model_->Move(node, target, 0);
    ShowIfNonEmpty(old);
    ShowIfNonEmpty(target);
  }
  model_->Changed(node);
}

TContactNodeData* TContactListEx::AddInfoNode(TContactNodeData* parent, const QString& text) {
  // A null parent means the offline header, the only header in the single shape.
  if (parent == nullptr) parent = offlineHeader_;
  TContactNodeData* node = NewNode(parent, NodeKind::Info, text);
  SetExpanded(node, true);
  return node;
}

TContactNodeData* TContactListEx::AddTransferNode(const QString& jid, int imageIndex, const QColor& barColor) {
  TContactNodeData* contact = FindContact(jid);
  if (contact == nullptr) return nullptr;
  TContactNodeData* node = NewNode(contact, NodeKind::Transfer, {});
  node->imageIndex = imageIndex;
  node->barColor = barColor;
  // The contact is opened so the new transfer row shows.
  SetExpanded(contact, true);
  return node;
}

void TContactListEx::SetTransferPercent(TContactNodeData* node, int percent) {
  if (node == nullptr) return;
  node->percent = percent;
  model_->Changed(node);
}

void TContactListEx::SetNodeClickHandler(TContactNodeData* node, std::function<void(TContactListEx&)> handler) {
  if (node != nullptr) node->onClick = std::move(handler);
}

void TContactListEx::SetContactImage(const QString& jid, int imageIndex) {
  TContactNodeData* node = FindContact(jid);
  if (node == nullptr) return;
  node->imageIndex = imageIndex;
  model_->Changed(node);
}

void TContactListEx::SetEventImage(const QString& jid, int imageIndex) {
  TContactNodeData* node = FindContact(jid);
  if (node == nullptr) return;
  // A contact with a new event rises to the top of its group.
  model_->Move(node, node->parent, 0);
  node->eventImageIndex = imageIndex;
  model_->Changed(node);
}

void TContactListEx::MoveToTop(const QString& jid) {
  TContactNodeData* node = FindContact(jid);
  if (node != nullptr) model_->Move(node, node->parent, 0);
}

void TContactListEx::SetOnline(const QString& jid, bool online) {
  TContactNodeData* node = FindContact(jid);
  if (node == nullptr || node->online == online) return;
  node->online = online;
  // Only in the separated shape, and only for a contact inside a group, does the row move to the
  // same-named twin under the other header, at its top; without a twin it stays put.
  if (options_.seperateOnlineOffline && node->parent->kind == NodeKind::Group) {
    TContactNodeData* old = node->parent;
    TContactNodeData* target = FindGroup(online ? onlineHeader_ : offlineHeader_, old->caption);
    if (target != nullptr) {
      model_->Move(node, target, 0);
      ShowIfNonEmpty(old);
      ShowIfNonEmpty(target);
    }
  }
  model_->Changed(node);
}

bool TContactListEx::IsOnline(const QString& jid) const {
  const TContactNodeData* node = FindContact(jid);
  return node != nullptr && node->online;
}

bool TContactListEx::HasContact(const QString& jid) const { return FindContact(jid) != nullptr; }

void TContactListEx::SetBlinking(const QString& jid, bool on) {
  TContactNodeData* node = FindContact(jid);
  if (node == nullptr) return;
  if (on) {
    if (!node->blinking) {
      node->blinking = true;
      // blinking guards against adding the node twice.
      blinkSet_.push_back(node);
    }
    // One shared 500 ms timer serves every blinking row.
    if (!blinkTimer_->IsActive()) blinkTimer_->Start(std::chrono::milliseconds(500));
    return;
  }
  if (node->blinking) {
    node->blinking = false;
    blinkSet_.erase(std::remove(blinkSet_.begin(), blinkSet_.end(), node), blinkSet_.end());
  }
  // Cleared so the row never stays stuck blank.
  node->blanked = false;
  model_->Changed(node);
  if (blinkSet_.empty()) blinkTimer_->Stop();
}

bool TContactListEx::BlinkTick() {
  // All blinking rows share one phase: going from false to true blanks them all, and that tick
  // returns false.
  blinkPhase_ = !blinkPhase_;
  for (TContactNodeData* node : blinkSet_) {
    node->blanked = blinkPhase_;
    model_->Changed(node);
  }
  return !blinkPhase_;
}

TContactNodeData* TContactListEx::FindChild(TContactNodeData* parent, const QString& name) const {
  if (parent == nullptr) return nullptr;
  // First child whose caption matches without regard to case.
  for (auto& child : parent->children)
    if (child->caption.compare(name, Qt::CaseInsensitive) == 0) return child.get();
  return nullptr;
}

TContactNodeData* TContactListEx::FindContact(const QString& jid) const {
  // The bare-JID index is tried first with BareOf's result, then the full-JID index.
  if (TContactNodeData* node = byBare_.value(Key(BareOf(jid)), nullptr)) return node;
  return byFull_.value(Key(jid), nullptr);
}

TContactNodeData* TContactListEx::FindContactByJID(const QString& fullJid) const {
  TContactNodeData* node = byFull_.value(Key(fullJid), nullptr);
  // Beyond the key match, the item's full JID must equal the argument exactly.
  return node != nullptr && node->item && node->item->Jid() == fullJid ? node : nullptr;
}

QStringList TContactListEx::GroupNames() const {
  QStringList names;
  // Read from the offline header because AddGroup always makes an offline twin.
  for (auto& child : offlineHeader_->children)
    if (child->kind == NodeKind::Group) names << child->caption;
  names.sort(Qt::CaseInsensitive);
  return names;
}

QStringList TContactListEx::GroupMembers(const QString& group) const {
  QStringList members;
  const TContactNodeData* offline = FindGroup(offlineHeader_, group);
  // Without an offline twin the group is unknown; otherwise the full JIDs in both twins are
  // listed.
  if (offline == nullptr) return members;
  for (const TContactNodeData* g : {offline, static_cast<const TContactNodeData*>(FindGroup(onlineHeader_, group))}) {
    if (g == nullptr) continue;
    for (auto& child : g->children)
      if (child->item) members << child->item->Jid();
  }
  return members;
}

void TContactListEx::RenameGroup(const QString& oldName, const QString& newName) {
  for (TContactNodeData* header : {onlineHeader_, offlineHeader_}) {
    TContactNodeData* group = FindGroup(header, oldName);
    if (group == nullptr) continue;
    const bool online = header == onlineHeader_;
    // Both twins get the new caption and are re-keyed under it.
    groups_.remove(InfoKey(oldName, online));
    group->caption = newName;
    groups_.insert(InfoKey(newName, online), group);
    // The remembered expansion goes with the name, or the group would forget it.
    auto info = groupInfo_.find(InfoKey(oldName, online));
    if (info != groupInfo_.end()) {
      const GroupState state = *info;
      groupInfo_.erase(info);
      groupInfo_.insert(InfoKey(newName, online), state);
    }
    model_->Changed(group);
  }
}

void TContactListEx::RefreshTree(TContactNodeData* node) {
  // Pre-order: the owner may update the node through updateItemInfo before it is repainted, then
  // each child follows.
  emit updateItemInfo(node);
  model_->Changed(node);
  for (auto& child : node->children) RefreshTree(child.get());
}

void TContactListEx::RefreshNode(TContactNodeData* node) {
  if (node != nullptr) RefreshTree(node);
}

void TContactListEx::RefreshAll() {
  RefreshNode(onlineHeader_);
  RefreshNode(offlineHeader_);
}

std::shared_ptr<ContactItem> TContactListEx::FocusedItem() const {
  const TContactNodeData* node = NodeAt(currentIndex());
  // Only contact rows hold an item, so other rows give null.
  return node != nullptr ? node->item : nullptr;
}

int TContactListEx::CountContacts(bool online) const {
  const TContactNodeData* header = online ? onlineHeader_ : offlineHeader_;
  if (header == nullptr) return 0;
  int count = 0;
  for (auto& child : header->children)
    if (child->kind == NodeKind::Group) count += static_cast<int>(child->children.size());
  return count;
}

void TContactListEx::ShowNonEmptyGroups() {
  for (TContactNodeData* header : {onlineHeader_, offlineHeader_}) {
    if (header == nullptr) continue;
    // Recomputes group visibility after the owner may have changed the rows.
    for (auto& child : header->children) ShowIfNonEmpty(child.get());
  }
}

void TContactListEx::PurgeEmptyGroups() {
  // Collected first because DeleteNode erases from the vector being walked.
  std::vector<TContactNodeData*> groups;
  for (auto& child : offlineHeader_->children)
    if (child->kind == NodeKind::Group && child->children.empty()) groups.push_back(child.get());
  for (TContactNodeData* group : groups) {
    if (onlineHeader_ != nullptr) {
      TContactNodeData* twin = FindGroup(onlineHeader_, group->caption);
      // A pair is deleted only when both twins are empty; an empty offline group whose online twin
      // has contacts stays.
      if (twin != nullptr && !twin->children.empty()) continue;
      if (twin != nullptr) DeleteNode(twin);
    }
    // The remembered expansion stays: a group that comes back opens as it was left.
    DeleteNode(group);
  }
}

void TContactListEx::ToggleGroup(TContactNodeData* group) {
  if (group == nullptr || group->kind != NodeKind::Group) return;
  SetExpanded(group, !group->expanded);
  // Repaints the group row, whose open or closed image follows expanded.
  model_->Changed(group);
  // Remember what is shown now; flipping the record could leave it opposite to the row.
  auto info = groupInfo_.find(InfoKey(group->caption, group->online));
  if (info != groupInfo_.end()) info->expanded = group->expanded;
}

bool TContactListEx::GroupInfo(const QString& name, bool online, bool* expanded) const {
  auto info = groupInfo_.constFind(InfoKey(name, online));
  // Tells whether a record exists; expanded is optional.
  if (info == groupInfo_.constEnd()) return false;
  if (expanded != nullptr) *expanded = info->expanded;
  return true;
}

void TContactListEx::EditNode(TContactNodeData* node) {
  // Only groups and contacts can be renamed.
  if (node == nullptr || (node->kind != NodeKind::Group && node->kind != NodeKind::Contact)) return;
  const QModelIndex index = IndexOf(node);
  // Made current first so the view edits this row; edit goes through the delegate's createEditor.
  setCurrentIndex(index);
  edit(index);
}

void TContactListEx::EditorOpened(QWidget* editor, TContactNodeData* node) {
  // A session for an earlier box ends here, and its connections are dropped so they cannot touch
  // the new one.
  if (editing_) disconnect(editing_->editor, nullptr, this, nullptr);
  editing_ = EditSession{editor, Mark(node), {}, false};
  if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
    // Keeps a copy of the text for EditorGone.
    connect(edit, &QLineEdit::textChanged, this, [this, editor](const QString& text) {
      if (editing_ && editing_->editor == editor) editing_->text = text;
    });
    // textEdited fires only for typing, not when the delegate fills in the text, so modified means
    // the user changed it.
    connect(edit, &QLineEdit::textEdited, this, [this, editor] {
      if (editing_ && editing_->editor == editor) editing_->modified = true;
    });
  }
  // By the time the box is destroyed its text is gone: the session keeps a copy.
  connect(editor, &QObject::destroyed, this, &TContactListEx::EditorGone);
}

void TContactListEx::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  // Ended or cancelled: the delegate has already reported a changed text when it ended.
  // A box being destroyed is no longer a line edit: its session stays for EditorGone, which
  // reports the text it kept.
  if (editing_ && editing_->editor == editor && qobject_cast<QLineEdit*>(editor)) editing_.reset();
  QTreeView::closeEditor(editor, hint);
}

void TContactListEx::commitData(QWidget* editor) {
  // Removing the current row moves the current index on, and the view ends editing with a
  // commit: a rename of a row on its way out would only bring the contact back.
  if (removingRows_ || !qobject_cast<QLineEdit*>(editor)) return;
  QTreeView::commitData(editor);
}

void TContactListEx::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
  // std::exchange keeps an outer value, so nested removals restore it; the flag is set only while
  // the base class handles the removal, which is when the view may commit.
  const bool wasRemoving = std::exchange(removingRows_, true);
  QTreeView::rowsAboutToBeRemoved(parent, start, end);
  removingRows_ = wasRemoving;
}

void TContactListEx::EditorGone(const QObject* editor) {
  if (!editing_ || editing_->editor != editor) return;
  // The session is taken out first, so the editorReleased handler cannot end it twice.
  const EditSession session = *std::exchange(editing_, std::nullopt);
  // Reports only a user edit whose row is still indexed under the same key.
  if (!session.modified || !StillHere(session.row)) return;
  emit renamed(const_cast<TContactNodeData*>(session.row.node), session.text);
}

// ---------------------------------------------------------------------------------------------
// Mouse, drag and drop

void TContactListEx::mousePressEvent(QMouseEvent* event) {
  // The base class runs first, so selection and current index already point at the clicked row.
  QTreeView::mousePressEvent(event);
  TContactNodeData* node = NodeAt(indexAt(event->position().toPoint()));
  if (node == nullptr) return;
  if (event->button() == Qt::RightButton) {
    setCurrentIndex(IndexOf(node));
    emit nodeRightClicked(node);
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  // A left press on a group opens or closes it; other rows only run their handler.
  if (node->kind == NodeKind::Group) ToggleGroup(node);
  // Last: the handler may rebuild the list under us.
  if (auto handler = node->onClick) handler(*this);
}

// The press already asked for the menu of a contact or group row; the context-menu event that
// follows must not reach the window, whose own menu would open over the row's.
void TContactListEx::contextMenuEvent(QContextMenuEvent* event) {
  const TContactNodeData* node = NodeAt(indexAt(event->pos()));
  const bool rowMenu = node != nullptr && (node->kind == NodeKind::Contact || node->kind == NodeKind::Group);
  // A menu asked for from the keyboard, or over a header, info or transfer row, stays unaccepted
  // and goes on to the window.
  event->setAccepted(event->reason() == QContextMenuEvent::Mouse && rowMenu);
}

void TContactListEx::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeView::mouseDoubleClickEvent(event);
  TContactNodeData* node = NodeAt(indexAt(event->position().toPoint()));
  if (node == nullptr || event->button() != Qt::LeftButton) return;
  if (node->kind == NodeKind::Group) ToggleGroup(node);
  // Emitted for every kind of row under the left button.
  emit nodeDoubleClicked(node);
}

void TContactListEx::startDrag(Qt::DropActions) {
  // The press already made the row under the pointer current.
  TContactNodeData* node = NodeAt(currentIndex());
  if (node == nullptr || node->kind == NodeKind::Header || node->kind == NodeKind::Info) return;
  // AcceptsDrop reads dragNode_ while the drag moves.
  dragNode_ = node;
  auto* drag = new QDrag(this);
  drag->setMimeData(NewDragData());
  // exec runs until the drop or cancel; afterwards auto-scroll and the highlight are cleared.
  drag->exec(Qt::MoveAction);
  StopAutoScroll();
  dropTarget_ = nullptr;
}

QMimeData* TContactListEx::NewDragData() const {
  auto* data = new ContactDragData;
  data->source = this;
  data->item = FocusedItem();
  data->setData(kDragFormat, {});
  return data;
}

bool TContactListEx::IsOurDrag(const QDropEvent* event) const {
  // dynamic_cast succeeds only for data made by NewDragData, and source must be this list, so
  // drags from the other list are refused.
  const auto* data = dynamic_cast<const ContactDragData*>(event->mimeData());
  return data != nullptr && data->source == this;
}

TContactNodeData* TContactListEx::DropTargetAt(const QPoint& pos) const { return NodeAt(indexAt(pos)); }

ContactDropMode TContactListEx::DropModeAt(const QPoint& viewportPos) const {
  const QRect rect = visualRect(indexAt(viewportPos));
  // The top and bottom quarter of a row, at least 2 px, mean Above and Below. For a 20 px row at y
  // 100 the margin is 5: y 103 is Above, y 116 (bottom 119) is Below, y 110 is OnNode.
  const int margin = std::max(2, rect.height() / 4);
  if (viewportPos.y() - rect.top() < margin) return ContactDropMode::Above;
  if (rect.bottom() - viewportPos.y() < margin) return ContactDropMode::Below;
  return ContactDropMode::OnNode;
}

void TContactListEx::dragEnterEvent(QDragEnterEvent* event) {
  // Rows dragged from the other list are left to the default handling, which takes nothing.
  if (!IsOurDrag(event)) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::MoveAction);
  event->accept();
}

bool TContactListEx::TrackDropTarget(const QPoint& pos, bool ourDrag) {
  TContactNodeData* target = DropTargetAt(pos);
  const ContactDropMode mode = DropModeAt(pos);
  const bool ok = ourDrag && AcceptsDrop(dragNode_, target, mode);
  // Only an accepted drop onto a row is highlighted; Above and Below show nothing.
  TContactNodeData* highlighted = ok && mode == ContactDropMode::OnNode ? target : nullptr;
  // Repaints only when the highlighted row changes.
  if (highlighted != dropTarget_) {
    dropTarget_ = highlighted;
    viewport()->update();
  }
  return ok;
}

int TContactListEx::AutoScrollDirection(const QPoint& pos) const {
  // -1 within autoScrollMargin of the top, 1 near the bottom, 0 elsewhere or when auto-scroll is
  // off.
  if (!hasAutoScroll()) return 0;
  const int margin = autoScrollMargin();
  if (pos.y() < margin) return -1;
  if (pos.y() >= viewport()->height() - margin) return 1;
  return 0;
}

void TContactListEx::AutoScrollTick() {
  const int direction = AutoScrollDirection(dragPos_);
  QScrollBar* bar = verticalScrollBar();
  const int before = bar->value();
  if (direction != 0)
    bar->triggerAction(direction < 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
  if (bar->value() == before) {
    // At the end, or the drag has left the edge.
    StopAutoScroll();
    return;
  }
  // The pointer stands still over another row now.
  TrackDropTarget(dragPos_, dragIsOurs_);
}

void TContactListEx::StopAutoScroll() { scrollTimer_->Stop(); }

void TContactListEx::dragMoveEvent(QDragMoveEvent* event) {
  const QPoint pos = event->position().toPoint();
  // Kept for AutoScrollTick, which has no event of its own.
  dragPos_ = pos;
  dragIsOurs_ = IsOurDrag(event);
  if (AutoScrollDirection(pos) == 0)
    StopAutoScroll();
  else if (!scrollTimer_->IsActive())
    scrollTimer_->Start(kAutoScrollInterval);
  const bool ok = TrackDropTarget(pos, dragIsOurs_);
  if (ok) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void TContactListEx::dragLeaveEvent(QDragLeaveEvent*) {
  StopAutoScroll();
  // The highlight goes when the drag leaves the list.
  dropTarget_ = nullptr;
  viewport()->update();
}

void TContactListEx::dropEvent(QDropEvent* event) {
  const QPoint pos = event->position().toPoint();
  StopAutoScroll();
  // Cleared first, so every path below leaves no highlight.
  dropTarget_ = nullptr;
  viewport()->update();
  if (!IsOurDrag(event)) {
    event->ignore();
    return;
  }
  TContactNodeData* target = DropTargetAt(pos);
  const ContactDropMode mode = DropModeAt(pos);
  // Rechecked at the drop point, since the rows may have moved since the last move event.
  if (!AcceptsDrop(dragNode_, target, mode)) {
    event->ignore();
    return;
  }
  DropNode(dragNode_, target, mode);
  event->setDropAction(Qt::MoveAction);
  event->accept();
}

bool TContactListEx::AcceptsDrop(const TContactNodeData* dragged, const TContactNodeData* target,
                                 ContactDropMode mode) const {
  // The rules: a contact may land on any contact under the same header, or onto a group directly
  // under its header (OnNode only); a group may go Above or Below a sibling group. Everything else
  // is refused.
  if (dragged == nullptr || target == nullptr || dragged == target) return false;
  if (dragged->kind == NodeKind::Contact) {
    if (target->kind == NodeKind::Contact) return HeaderOf(dragged) == HeaderOf(target);
    if (target->kind == NodeKind::Group) return mode == ContactDropMode::OnNode && target->parent == HeaderOf(dragged);
    return false;
  }
  if (dragged->kind == NodeKind::Group && target->kind == NodeKind::Group)
    return mode != ContactDropMode::OnNode && target->parent == dragged->parent;
  return false;
}

void TContactListEx::DropNode(TContactNodeData* dragged, TContactNodeData* target, ContactDropMode mode) {
  if (!AcceptsDrop(dragged, target, mode)) return;
  TContactNodeData* oldGroup = dragged->parent;
  if (dragged->kind == NodeKind::Group) {
    // Groups go before the target for Above and after it for Below.
    model_->Move(dragged, target->parent, target->row + (mode == ContactDropMode::Above ? 0 : 1));
    return;
  }
  TContactNodeData* group = target->kind == NodeKind::Group ? target : target->parent;
  if (group != oldGroup) {
    const auto draggedMark = Mark(dragged);
    const auto targetMark = Mark(target);
    // The owner handles the group change first and may rebuild the rows.
    emit itemMoveGroup(dragged->item, group->caption);
    // The owner may have changed the rows while it handled the move.
    if (!StillHere(draggedMark) || !StillHere(targetMark)) {
      // With either row gone, only group visibility is brought up to date.
      ShowNonEmptyGroups();
      return;
    }
    // Re-read, since the owner may have moved the contact already.
    oldGroup = dragged->parent;
    group = target->kind == NodeKind::Group ? target : target->parent;
  }
  int position;
  if (target->kind == NodeKind::Group)
    position = group->children.empty() ? 0 : 1;  // after the group's first contact
  else
    position = target->row + (mode == ContactDropMode::Above ? 0 : 1);
  model_->Move(dragged, group, position);
  ShowIfNonEmpty(oldGroup);
  ShowIfNonEmpty(group);
}

}  // namespace kestrum
