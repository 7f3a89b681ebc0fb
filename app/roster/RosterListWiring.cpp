/*
 * Connects the user actions of a contact list to the controller and opens the main window's
 * contact dialogs. Both lists get the same wiring, so the controller tells them apart only by the
 * node or list that is passed in. The add-contact form and the contact picker open without
 * blocking and delete themselves when they close.
 */
#include "roster/RosterListWiring.h"

#include <QCursor>
#include <QMenu>

#include "contacts/TContactListEx.h"
#include "roster/ContactMenuBuilder.h"
#include "roster/RosterContactItem.h"
#include "roster/RosterListController.h"
#include "roster/TAddContactForm.h"

namespace kestrum {

namespace {

// The lambdas capture controller, list and icons by reference. A Qt connection ends when its
// sender (the list) or its context (the controller) is destroyed, so icons must outlive both.
void Connect(RosterListController& controller, TContactListEx& list, const TIconSetManager& icons) {
  QObject::connect(&list, &TContactListEx::nodeDoubleClicked, &controller,
                   [&controller](TContactNodeData* node) { controller.DoubleClicked(node); });
  QObject::connect(&list, &TContactListEx::nodeRightClicked, &controller,
                   [&controller, &list, &icons](TContactNodeData* node) {
                     MenuEntries entries;
                     // Rows that are neither group nor contact get no entries, and an empty entry
                     // list opens no menu at all.
                     if (node->kind == NodeKind::Group)
                       entries = controller.GroupMenu(list, node);
                     else if (node->kind == NodeKind::Contact)
                       entries = controller.ContactMenu(RosterItemOf(node->item.get()));
                     if (entries.empty()) return;
                     // The menu is parented to the list and deleted on close, so each right click
                     // builds a fresh menu and no earlier one is left behind.
                     auto* menu = new QMenu(&list);
                     menu->setObjectName(node->kind == NodeKind::Group ? QStringLiteral("groupMenu")
                                                                       : QStringLiteral("contactMenu"));
                     menu->setAttribute(Qt::WA_DeleteOnClose);
                     FillMenu(*menu, entries, icons);
                     // popup returns at once, unlike exec, so the chosen entry's action runs later
                     // from the event loop.
                     menu->popup(QCursor::pos());
                   });
  QObject::connect(&list, &TContactListEx::renamed, &controller,
                   [&controller](TContactNodeData* node, const QString& text) { controller.Rename(node, text); });
  QObject::connect(&list, &TContactListEx::itemMoveGroup, &controller,
                   [&controller](std::shared_ptr<ContactItem> item, const QString& group) {
                     controller.MoveToGroup(RosterItemOf(item.get()), group);
                   });
  // Any press on either list reports that list, so the controller can clear the selected contact
  // of the other list.
  QObject::connect(&list, &QAbstractItemView::pressed, &controller,
                   [&controller, &list] { controller.PressedIn(list); });
}

}  // namespace

void ConnectContactLists(RosterListController& controller, TContactListEx& contacts, TContactListEx& system,
                         const TIconSetManager& icons) {
  Connect(controller, contacts, icons);
  Connect(controller, system, icons);
}

void OpenAddContact(RosterListController& controller, const TIconSetManager& icons, QWidget* parent) {
  // The gateway and group lists are copied into the form's combo boxes when it opens, so roster
  // changes made while it is open don't show in them.
  auto* form = new TAddContactForm(controller.Gateways(), controller.ContactGroupNames(), &icons, parent);
  form->setWindowFlag(Qt::Dialog);
  QObject::connect(form, &TAddContactForm::addRequested, &controller,
                   [&controller](const QString& id, const QString& gateway, const QString& group,
                                 const QString& reason) { controller.AddContact(id, gateway, group, reason); });
  form->show();
}

void OpenContactPicker(RosterListController& controller, const QString& instruction, bool onlyAvailable,
                       std::function<void(const TfrmContactPicker::Items&)> done, QWidget* parent) {
  // done is handed to the picker, which calls it at most once: on OK, on Cancel or when the frame
  // closes the window.
  auto* form = new TfrmContactPicker(instruction, controller.PickableItems(onlyAvailable), std::move(done), parent);
  form->setWindowFlag(Qt::Dialog);
  form->show();
}

}  // namespace kestrum
