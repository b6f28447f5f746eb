#pragma once

#include "common/Clock.h"

#include <QDateTime>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QTreeWidget;
class QTreeWidgetItem;

namespace vitrel {

// The sidebar's keys for the places with a row: "home", "lab", "routines",
// "training", "vo2", "bmi", "sleep", "nutrition", and "chat:" + the chat's id.
namespace SidebarKey {
QString chat(const QUuid& id);
// The chat's id of a chat key; null for any other key.
QUuid chatID(const QString& key);
} // namespace SidebarKey

struct SidebarChat {
    QUuid id;
    QString title;
    QString updatedAt;
    bool operator==(const SidebarChat&) const = default;
};

// The leading column of the main window: the fixed places, the "Health" and
// "Chats" sections, the "New chat" button and, at the foot, the footer it is
// given. It only reports picks; the window decides what a pick changes.
class Sidebar : public QWidget {
    Q_OBJECT
public:
    Sidebar(QWidget* footer, Clock clock, QWidget* parent = nullptr);

    void setChats(const std::vector<SidebarChat>& chats);
    // Highlights the row of `key`; a place without a row highlights nothing.
    // Reports no pick.
    void setCurrent(const QString& key);
    // The key of the highlighted row; empty when none is.
    QString current() const;

    QAction* newChatAction() const { return m_newChat; }
    QTreeWidget* list() const { return m_list; }
    // The row of a place (nullptr when it has none).
    QTreeWidgetItem* item(const QString& key) const;
    // The context menu of a chat row: "Delete".
    QMenu* chatMenu(const QUuid& id);
    // A chat row's tooltip, worked out now.
    QString chatToolTip(const QUuid& id, const QDateTime& now) const;
    QString chatToolTip(const QUuid& id) const { return chatToolTip(id, m_clock()); }

Q_SIGNALS:
    // The person picked a row (an empty key: the list lost its selection).
    void picked(const QString& key);
    // The person clicked the highlighted row: its place, picked again.
    void pickedAgain(const QString& key);
    void deleteChat(const QUuid& id);
    void newChat();

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyStyle();
    void addPlace(QTreeWidgetItem* parent, const QString& key, const QString& title, const QString& symbol);
    void onSelection();

    Clock m_clock;
    QTreeWidget* m_list;
    QTreeWidgetItem* m_health;
    QTreeWidgetItem* m_chats;
    QAction* m_newChat;
    std::vector<SidebarChat> m_chatList;
    bool m_syncing = false;
    bool m_chatsOpen = true; // as the person left the chats' section
    // A chat row's menu while it is open.
    QPointer<QMenu> m_rowMenu;
};

} // namespace vitrel
