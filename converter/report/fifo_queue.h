/* A first-in, first-out queue of trivially copyable items in one growing
 * buffer: items taken from the front leave their room to be used again,
 * so a queue whose length stays bounded stops allocating once it has
 * grown to that length (a std::deque of items of some hundred bytes
 * allocates and frees a node per item). */
#ifndef H33_FIFO_QUEUE_H
#define H33_FIFO_QUEUE_H

#include <cstddef>
#include <type_traits>
#include <vector>

template <typename T>
struct fifo_queue {
    static_assert(std::is_trivially_copyable<T>::value, "items are moved as bytes");
    std::vector<T> items; /* items[first, items.size()) are queued */
    size_t first = 0;

    bool empty() const { return first == items.size(); }
    size_t size() const { return items.size() - first; }
    T &front() { return items[first]; }
    T &back() { return items.back(); }
    T &operator[](size_t k) { return items[first + k]; }
    /* Appends a copy of `item`; references to items stay valid until the
     * next push_back. */
    void push_back(const T &item)
    {
        if (first > 0 && (empty() || first * 2 >= items.size())) {
            items.erase(items.begin(), items.begin() + (std::ptrdiff_t)first);
            first = 0;
        }
        items.push_back(item);
    }
    void pop_front() { first++; }
};

#endif
