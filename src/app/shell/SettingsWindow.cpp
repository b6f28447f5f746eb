#include "app/shell/SettingsWindow.h"

#include "app/kit/ink/TextInk.h"
#include "app/kit/keys/KeyboardFocus.h"
#include "app/kit/keys/MenuKey.h"
#include "app/kit/keys/WheelGuard.h"
#include "app/kit/reader/TabBarFaces.h"
#include "app/kit/reader/ValueFaces.h"
#include "app/kit/symbols/Symbols.h"
#include "app/model/AppModel.h"
#include "app/shell/LoginItem.h"
#include "app/shell/MenuBarController.h"
#include "app/shell/QuitKey.h"
#include "app/shell/ToneLabel.h"
#include "common/Settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyCombination>
#include <QKeySequence>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace vitrel {

namespace SettingsRules {

QStringList ollamaChoices(const QStringList& ollamaModels, const QString& defaultModel) {
    QStringList out = ollamaModels;
    const std::optional<AdvisorModelKind> kind = AdvisorModelKind::fromStorageID(defaultModel);
    if (kind && kind->kind() == AdvisorModelKind::Case::Ollama && !out.contains(kind->ollamaName()))
        out.append(kind->ollamaName());
    if (out.isEmpty()) out.append(QString());
    return out;
}

QList<Entry> pickerEntries(const QStringList& ollamaChoices, bool onDevice) {
    QList<Entry> out;
    if (onDevice) out.append({AdvisorModelKind::apple().menuTitle(), AdvisorModelKind::apple().storageID()});
    for (const QString& name : ollamaChoices)
        out.append({name.isEmpty() ? QStringLiteral("Ollama") : name, QStringLiteral("ollama:") + name});
    out.append({QString(), QString()});
    for (const AdvisorModelKind& kind :
         {AdvisorModelKind::anthropic(), AdvisorModelKind::openai(), AdvisorModelKind::gemini()})
        out.append({kind.menuTitle(), kind.storageID()});
    return out;
}

void defaultModelChanged(AppModel& model, const QString& value) {
    // A chat waiting for its reply keeps the model it asked.
    if (!model.waitingIDs().isEmpty()) return;
    if (const std::optional<AdvisorModelKind> kind = AdvisorModelKind::fromStorageID(value))
        model.setModel(*kind);
}

} // namespace SettingsRules

namespace {

constexpr int kWidth = 480;

// The saved default's text; empty when none is saved.
QString storedDefault(const Settings& settings) {
    return settings.contains(AppModel::kDefaultModelKey) ? settings.string(AppModel::kDefaultModelKey)
                                                         : QString();
}

ToneLabel* footer(const QString& text) {
    auto* label = new ToneLabel(text, kit::TextStyle::Caption, kit::Tone::Secondary);
    label->setWordWrap(true);
    return label;
}

// The set of accounts that hold a key, read one after another.
QCoro::Task<QSet<QString>> savedAccounts(KeychainStore& store, QStringList accounts) {
    QSet<QString> out;
    for (const QString& account : accounts)
        if (co_await store.has(account)) out.insert(account);
    co_return out;
}

} // namespace

namespace {

// What the style paints inside the pane of the tabs `page` lies in, read
// from a small drawing of it (none outside tabs).
QColor settingsPaneColour(const QWidget* page) {
    const QTabWidget* tabs = nullptr;
    for (const QWidget* up = page->parentWidget(); up && !tabs; up = up->parentWidget())
        tabs = qobject_cast<const QTabWidget*>(up);
    if (!tabs) return {};
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(tabs->palette().color(QPalette::Window));
    QPainter painter(&image);
    QStyleOptionTabWidgetFrame option;
    option.initFrom(tabs);
    option.rect = image.rect();
    option.shape = QTabBar::RoundedNorth;
    tabs->style()->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &painter, tabs);
    painter.end();
    return image.pixelColor(24, 24);
}

} // namespace

QColor GeneralSettings::groundAt(const QPointF&) const {
    return settingsPaneColour(this);
}

QColor KeySettings::groundAt(const QPointF&) const {
    return settingsPaneColour(this);
}

GeneralSettings::GeneralSettings(AppModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("generalSettings"));
    auto* v = new QVBoxLayout(this);
    v->setSpacing(6);

    auto* models = new QFormLayout;
    m_picker = new QComboBox;
    m_picker->setObjectName(QStringLiteral("defaultModel"));
    kit::nameValueControl(m_picker, QStringLiteral("Default model"));
    // Shown while no model can answer yet: nothing is selected then.
    m_picker->setPlaceholderText(QStringLiteral("Choose a model"));
    models->addRow(QStringLiteral("Default model"), m_picker);
    v->addLayout(models);
    v->addWidget(footer(QStringLiteral(
        "Vitrel starts with this model. The menu under the message box changes it until you quit.")));
    v->addSpacing(14);

    m_menuBar = new QCheckBox(QStringLiteral("Show in menu bar"));
    m_menuBar->setObjectName(QStringLiteral("showInMenuBar"));
    m_menuBar->setChecked(MenuBarController::isOn(m_model.settings()));
    v->addWidget(m_menuBar);
    m_login = new QCheckBox(QStringLiteral("Open at login"));
    m_login->setObjectName(QStringLiteral("openAtLogin"));
    m_login->setChecked(LoginItem::isEnabled());
    v->addWidget(m_login);
    v->addWidget(footer(QStringLiteral(
        "While the menu bar item is on, closing the window keeps Vitrel listening for your iPhone.")));
    v->addStretch(1);

    rebuildPicker();
    connect(m_picker, &QComboBox::activated, this, &GeneralSettings::picked);
    connect(&m_model, &AppModel::ollamaModelsChanged, this, &GeneralSettings::rebuildPicker);
    connect(&m_model, &AppModel::effectiveDefaultChanged, this, &GeneralSettings::rebuildPicker);
    connect(m_menuBar, &QCheckBox::clicked, this, &GeneralSettings::menuBarToggled);
    connect(m_login, &QCheckBox::clicked, this, &GeneralSettings::loginToggled);
    // The app menu's toggle writes the same setting.
    connect(&m_model.settings(), &Settings::changed, this, [this](const QString& key) {
        if (key != MenuBarController::kSettingKey) return;
        const QSignalBlocker block(m_menuBar);
        m_menuBar->setChecked(MenuBarController::isOn(m_model.settings()));
    });
}

void GeneralSettings::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The picker's Ollama entries follow the local server's current list,
    // and keep following it while they are on screen.
    (void)m_model.refreshOllama();
    m_model.watchOllama(this, true);
}

void GeneralSettings::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_model.watchOllama(this, false);
}

void GeneralSettings::rebuildPicker() {
    const QSignalBlocker block(m_picker);
    const QString stored = storedDefault(m_model.settings());
    m_picker->clear();
    for (const SettingsRules::Entry& e : SettingsRules::pickerEntries(
             SettingsRules::ollamaChoices(m_model.ollamaModels(), stored), m_model.onDeviceOffered())) {
        if (e.value.isEmpty())
            m_picker->insertSeparator(m_picker->count());
        else
            m_picker->addItem(e.text, e.value);
    }
    // The model that will answer is selected; a stored default that names no
    // model selects nothing, and so does an on-device model this computer lacks.
    const bool nonsense = !stored.isEmpty() && !AdvisorModelKind::fromStorageID(stored);
    m_picker->setCurrentIndex(nonsense ? -1 : m_picker->findData(m_model.effectiveDefault().storageID()));
}

void GeneralSettings::picked(int index) {
    const QString value = m_picker->itemData(index).toString();
    if (value.isEmpty() || value == storedDefault(m_model.settings())) return;
    m_model.settings().setString(AppModel::kDefaultModelKey, value);
    SettingsRules::defaultModelChanged(m_model, value);
}

void GeneralSettings::menuBarToggled(bool on) {
    MenuBarController::setOn(m_model, on);
}

void GeneralSettings::loginToggled(bool on) {
    LoginItem::set(on);
    // A registration that did not take shows as off.
    const QSignalBlocker block(m_login);
    m_login->setChecked(LoginItem::isEnabled());
}

namespace {

// The key of a provider as its own site calls it.
QString apiKeyName(const QString& account, const QString& model) {
    if (account == QLatin1String("anthropic")) return QStringLiteral("Anthropic API key");
    if (account == QLatin1String("openai")) return QStringLiteral("OpenAI API key");
    if (account == QLatin1String("gemini")) return QStringLiteral("Gemini API key");
    return model + QStringLiteral(" API key");
}

} // namespace

KeySettings::KeySettings(AppModel& model, const QList<AdvisorModelKind>& providers, QWidget* parent)
    : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("keySettings"));
    auto* v = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    for (const AdvisorModelKind& kind : providers) {
        const std::optional<QString> account = kind.keyAccount();
        if (!account) continue;
        m_accounts.append(*account);

        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("row-") + *account);
        auto* column = new QVBoxLayout(row);
        column->setContentsMargins(0, 0, 0, 0);
        auto* h = new QHBoxLayout;
        column->addLayout(h);
        auto* savedLabel =
            new ToneLabel(QStringLiteral("Key saved"), kit::TextStyle::Body, kit::Tone::Secondary);
        savedLabel->setObjectName(QStringLiteral("saved-") + *account);
        auto* removeButton = new QPushButton(QStringLiteral("Remove"));
        removeButton->setObjectName(QStringLiteral("remove-") + *account);
        auto* field = new QLineEdit;
        field->setObjectName(QStringLiteral("key-") + *account);
        field->setEchoMode(QLineEdit::Password);
        // Each says whose key it holds: three fields called "API key" read the same.
        const QString keyName = apiKeyName(*account, kind.menuTitle());
        field->setAccessibleName(keyName);
        removeButton->setAccessibleName(QStringLiteral("Remove ") + keyName);
        field->setFixedWidth(180);
        auto* saveButton = new QPushButton(QStringLiteral("Save"));
        saveButton->setObjectName(QStringLiteral("save-") + *account);
        saveButton->setAccessibleName(QStringLiteral("Save ") + keyName);
        h->addWidget(savedLabel);
        h->addWidget(removeButton);
        h->addWidget(field);
        h->addWidget(saveButton);
        h->addStretch(1);
        // Why the keyring did not take the key, until the next try.
        auto* errorLabel = new ToneLabel(QString(), kit::TextStyle::Caption, kit::Tone::Warning);
        errorLabel->setObjectName(QStringLiteral("error-") + *account);
        errorLabel->setWordWrap(true);
        errorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(errorLabel);
        form->addRow(kind.menuTitle(), row);

        const QString acc = *account;
        connect(field, &QLineEdit::textEdited, this, [this, acc, saveButton](const QString& text) {
            m_drafts.insert(acc, text);
            saveButton->setEnabled(!text.trimmed().isEmpty());
        });
        connect(field, &QLineEdit::returnPressed, this, [this, acc] { save(acc); });
        connect(saveButton, &QPushButton::clicked, this, [this, acc] { save(acc); });
        connect(removeButton, &QPushButton::clicked, this, [this, acc] { remove(acc); });
    }
    v->addLayout(form);
    v->addWidget(
        footer(QStringLiteral("Keys stay in this computer's keyring. A cloud model gets only the health "
                              "data you approve before each send.")));
    v->addStretch(1);
    refreshRows();
}

void KeySettings::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    reload();
}

void KeySettings::reload() {
    QCoro::connect(savedAccounts(m_model.keychain(), m_accounts), this, [this](const QSet<QString>& saved) {
        m_saved = saved;
        refreshRows();
        Q_EMIT reloaded();
    });
}

void KeySettings::save(const QString& account) {
    const QString key = m_drafts.value(account).trimmed();
    if (key.isEmpty()) return;
    m_errors.remove(account);
    refreshRows();
    QCoro::connect(m_model.keychain().set(key, account), this, [this, account](const Result<void>& stored) {
        // A key the keyring did not take stays typed, so it can be saved
        // again, and the row says why it was not.
        if (stored.ok())
            m_drafts.remove(account);
        else
            m_errors.insert(account, stored.error());
        reload();
    });
}

void KeySettings::remove(const QString& account) {
    QCoro::connect(m_model.keychain().remove(account), this, [this](const Result<void>&) { reload(); });
}

void KeySettings::refreshRows() {
    for (const QString& account : std::as_const(m_accounts)) {
        const bool saved = m_saved.contains(account);
        findChild<QWidget*>(QStringLiteral("saved-") + account)->setVisible(saved);
        findChild<QWidget*>(QStringLiteral("remove-") + account)->setVisible(saved);
        auto* field = findChild<QLineEdit*>(QStringLiteral("key-") + account);
        auto* save = findChild<QPushButton*>(QStringLiteral("save-") + account);
        field->setVisible(!saved);
        save->setVisible(!saved);
        const QString draft = m_drafts.value(account);
        if (field->text() != draft) field->setText(draft);
        save->setEnabled(!draft.trimmed().isEmpty());
        auto* error = findChild<QLabel*>(QStringLiteral("error-") + account);
        error->setText(m_errors.value(account));
        error->setVisible(!saved && m_errors.contains(account));
        // The tabs ask their pages for no height for a width: the lines the
        // error wraps to at the row's width are its least height, or the
        // last of them would be cut.
        const int width = error->parentWidget()->width();
        error->setMinimumHeight(error->isVisibleTo(this) && width > 0 ? error->heightForWidth(width) : 0);
    }
    // A wrapped error line needs more height than the window may have: grow
    // it, never shrink what the person chose.
    if (QWidget* top = window(); top && top->isWindow() && top->layout()) {
        top->layout()->activate();
        const int hfw = top->heightForWidth(top->width());
        const int need = hfw > 0 ? hfw : top->sizeHint().height();
        if (need > top->height()) top->resize(top->width(), need);
    }
}

SettingsWindow::SettingsWindow(AppModel& model, QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("settingsWindow"));
    setWindowTitle(QStringLiteral("Settings"));
    kit::showKeyboardFocus();
    kit::TextInk::keepPlaceholdersReadable();
    kit::guardWheel();
    kit::readValueControls();
    kit::openMenusWithShiftF10();
    kit::tieMenusToTheirControls();
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(20, 20, 20, 20);
    m_tabs = new QTabWidget;
    m_tabs->setFixedWidth(kWidth);
    // The tab bar takes the focus under a name of its own; the widget that
    // holds it and the panes takes none (a reader would stop on it and read
    // nothing) and passes none on.
    kit::nameTabBar(m_tabs->tabBar(), QStringLiteral("Settings sections"));
    m_tabs->setFocusProxy(nullptr);
    m_tabs->setFocusPolicy(Qt::NoFocus);
    m_general = new GeneralSettings(model);
    m_keys = new KeySettings(
        model, {AdvisorModelKind::anthropic(), AdvisorModelKind::openai(), AdvisorModelKind::gemini()});
    m_tabs->addTab(m_general, kit::symbolIcon(QStringLiteral("gearshape")), QStringLiteral("General"));
    m_tabs->addTab(m_keys, kit::symbolIcon(QStringLiteral("key")), QStringLiteral("Cloud Keys"));
    v->addWidget(m_tabs);
    v->setSizeConstraint(QLayout::SetFixedSize);
    // Escape closes it, as it closes every dialog.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    closeWithCtrlW(this);
    // Ctrl+Tab and Ctrl+PageDown show the next section, Ctrl+Shift+Tab and
    // Ctrl+PageUp the one before, from whichever control has the focus: taken
    // before the control sees them, so a picker never takes Ctrl+PageDown
    // for a choice nor Ctrl+Tab for typing.
    const std::pair<QKeyCombination, int> turns[] = {
        {Qt::CTRL | Qt::Key_Tab, 1},
        {Qt::CTRL | Qt::Key_PageDown, 1},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, -1},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, -1},
        {Qt::CTRL | Qt::Key_PageUp, -1},
    };
    for (const auto& [keys, by] : turns) {
        auto* turn = new QShortcut(QKeySequence(keys), this);
        turn->setContext(Qt::WindowShortcut);
        connect(turn, &QShortcut::activated, this, [this, by = by] { turnSection(by); });
    }
}

void SettingsWindow::turnSection(int by) {
    const int count = m_tabs->count();
    if (count < 2) return;
    // The section's stack moves a focus inside the section that goes to the
    // one that comes.
    m_tabs->setCurrentIndex((m_tabs->currentIndex() + by + count) % count);
    if (QWidget* focused = QApplication::focusWidget(); !focused || focused->window() != this)
        m_tabs->tabBar()->setFocus(Qt::OtherFocusReason);
}

void SettingsWindow::showModelChoice() {
    m_tabs->setCurrentWidget(m_general);
    m_general->picker()->setFocus(Qt::OtherFocusReason);
}

QPoint SettingsWindow::centredOn(const QRect& over, const QSize& size, const QRect& screen) {
    QPoint at(over.center().x() - size.width() / 2, over.center().y() - size.height() / 2);
    if (screen.isValid()) {
        at.setX(
            std::clamp(at.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - size.width())));
        at.setY(
            std::clamp(at.y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height())));
    }
    return at;
}

SettingsWindow* SettingsWindow::open(AppModel& model, QWidget* over) {
    static QPointer<SettingsWindow> window;
    if (!window) {
        // A child window of the main one: the desktop keeps it above it.
        window = new SettingsWindow(model, over);
        window->setAttribute(Qt::WA_DeleteOnClose);
        if (over) {
            // Its final size first: the fixed-size layout sets it.
            window->ensurePolished();
            window->layout()->activate();
            window->adjustSize();
            const QRect screen = over->screen() ? over->screen()->availableGeometry() : QRect();
            window->move(centredOn(over->frameGeometry(), window->frameGeometry().size(), screen));
        }
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace vitrel
