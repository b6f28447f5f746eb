#pragma once

#include <QHash>
#include <QString>

#include <cstddef>
#include <iterator>
#include <list>
#include <utility>

namespace vitrel {

// What the listener keeps of each address it has heard from, for at most
// `capacity` addresses: when a new one needs room, the address heard from
// least recently is forgotten. However many addresses come and go, the book
// holds no more than its capacity.
template <typename T> class AddressBook {
public:
    explicit AddressBook(std::size_t capacity) : m_capacity(capacity < 1 ? 1 : capacity) {}

    // The address's entry, made when there is none; either way it is now the
    // most recently heard from.
    T& touch(const QString& address) {
        if (const auto it = m_index.constFind(address); it != m_index.constEnd()) {
            m_order.splice(m_order.end(), m_order, *it);
            return m_order.back().second;
        }
        if (m_order.size() >= m_capacity) {
            m_index.remove(m_order.front().first);
            m_order.pop_front();
        }
        m_order.emplace_back(address, T{});
        m_index.insert(address, std::prev(m_order.end()));
        return m_order.back().second;
    }

    // The address's entry, leaving its place in the order as it is.
    const T* find(const QString& address) const {
        const auto it = m_index.constFind(address);
        return it == m_index.constEnd() ? nullptr : &(*it)->second;
    }
    bool contains(const QString& address) const { return m_index.contains(address); }

    void erase(const QString& address) {
        const auto it = m_index.find(address);
        if (it == m_index.end()) return;
        m_order.erase(*it);
        m_index.erase(it);
    }

    template <typename Predicate> void eraseIf(Predicate forget) {
        for (auto it = m_order.begin(); it != m_order.end();) {
            if (forget(it->second)) {
                m_index.remove(it->first);
                it = m_order.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::size_t size() const { return m_order.size(); }
    std::size_t capacity() const { return m_capacity; }

private:
    using Order = std::list<std::pair<QString, T>>; // least recently heard from first
    std::size_t m_capacity;
    Order m_order;
    QHash<QString, typename Order::iterator> m_index;
};

} // namespace vitrel
