"""The accessible names (window titles, control captions, notice texts) the scenarios of the
program rely on, in one place. They are the English language file's texts and the captions
of the designed windows; Qt drops the "&" of a mnemonic from an accessible name."""

APP = "Kestrum"

# The main window: titled with the application's name until an account is in use, then with the
# account's name.
MAIN_WINDOW = APP
MAIN_MENU_BUTTON = APP  # the menu button shows the application's name
MAIN_MENU_XML_CONSOLE = "Show XML Console"
# Its place in the main menu counted from the end: Exit, Help, Show XML Console.
MAIN_MENU_XML_CONSOLE_FROM_END = 3
# Then View Headlines and Event History above it.
MAIN_MENU_EVENT_HISTORY_FROM_END = 5
EVENT_HISTORY = "Event History"

# The account setup wizard (QWizard) and its pages.
WIZARD = "Account Setup Wizard"
WIZARD_NEW_ACCOUNT = "I want to create a new Jabber account"
WIZARD_EXISTING_ACCOUNT_PREFIX = "I already have a"  # "... Jabber account", maybe with the app name
WIZARD_SERVER = "Enter the address of the Jabber Server for which you want to create a new account:"
WIZARD_NICKNAME = "I want to be known on the Jabber network as:"
WIZARD_USERNAME = "I would like my User ID to be:"
WIZARD_PASSWORD = "Account password:"
WIZARD_CONFIRM = "Confirm password"
WIZARD_EMAIL = "My Email address is:"
WIZARD_NEXT = "Next"  # the button reads "&Next >"; its accessible name drops the arrow
WIZARD_FINISH = "Finish"

# The pop-up notice window's texts.
NOTICE_BAD_PASSWORD = "Login failed: the password is incorrect."

# The second instance's message.
ALREADY_RUNNING = APP + " is already running."

# The XML console.
XML_CONSOLE = "XML Console"

# The main window's contact list and the demo server's roster (tools/demo/demo-server.sh).
CONTACT_LIST = "Contacts"
DEMO_GROUP = "Demo contacts"
DEMO_CONTACT = "Alice"

# Notice entries: "<event type> from <sender>", "(n in queue)" added for more than one.
NOTICE_FROM = "{kind} from {sender}"
EVENT_MESSAGE = "Message"
EVENT_SUBSCRIPTION = "Subscription Request"
# A contact row's description: "Online" or "Offline", the status message after a colon, and this
# while an event from the contact waits.
ROW_EVENT_WAITING = ", event waiting"

# The read window of a message and its text.
READ_WINDOW = "Message from {name}"
READ_TEXT = "Message"
# The subscription request window.
SUBSCRIPTION_WINDOW = "Subscription Request from {jid}"
SUBSCRIPTION_ADD = "Add user to my contact list"
SUBSCRIPTION_ACCEPT = "Accept"

# "Move Contact To Group", from the contact menu's "Move to Group" submenu, last entry "New Group...".
MOVE_WINDOW = "Move Contact To Group"
OK = "OK"

# The chat window ("Chat with <name>") and the compose window ("Message to <name>").
CHAT_WINDOW = "Chat with {name}"
COMPOSE_WINDOW = "Message to {name}"
CONVERSATION = "Conversation"
MESSAGE_TEXT = "Message text"
CHAT_STATUS = "Chat status"
COMPOSING = "{name} is typing a message..."
BOLD = "Bold"
EMOTICONS = "Emoticons"
SEND = "Send"
RECIPIENTS = "Recipients"
ADD_RECIPIENTS = "Add Recipients..."
# The contact picker: one checkable entry "<name> <<jid>>" per contact.
CONTACT_PICKER = "Contact Picker"
PICKER_OK = "Ok"
