#pragma once

// A doubly linked list whose nodes come from a pool and go back to it, so that lists that
// change every frame do not allocate. Nodes belong to their list: a node removed from it is
// released and must not be used again.

#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>

#include "common/ObjPool.h"
#include "engine/core/Exceptions.h"

namespace CustomDataStruct {

template <class T>
class BetterLinkedList;

// What a node carries besides its links, pooled on its own.
template <class T>
struct BetterLinkedListNodeData {
    T value{};
};

template <class T>
class BetterLinkedListNode {
public:
    T& Value() { return mData->value; }
    const T& Value() const { return mData->value; }
    BetterLinkedListNode* Next() const { return mNext; }
    BetterLinkedListNode* Previous() const { return mPrev; }
    BetterLinkedList<T>* List() const { return mList; }

    // A pooled node holding `value`, in no list.
    static std::unique_ptr<BetterLinkedListNode> Get(T value) {
        auto node = ObjPool<BetterLinkedListNode>::Get();
        node->mData = ObjPool<BetterLinkedListNodeData<T>>::Get();
        node->mData->value = std::move(value);
        return node;
    }
    // Gives the node and its data back to their pools.
    static void Release(std::unique_ptr<BetterLinkedListNode> node) {
        if (!node) return;
        node->mData->value = T{};
        ObjPool<BetterLinkedListNodeData<T>>::Release(std::move(node->mData));
        node->mNext = node->mPrev = nullptr;
        node->mList = nullptr;
        ObjPool<BetterLinkedListNode>::Release(std::move(node));
    }

private:
    friend class BetterLinkedList<T>;
    std::unique_ptr<BetterLinkedListNodeData<T>> mData;
    BetterLinkedListNode* mNext = nullptr;
    BetterLinkedListNode* mPrev = nullptr;
    BetterLinkedList<T>* mList = nullptr;
};

template <class T>
class BetterLinkedList {
public:
    using Node = BetterLinkedListNode<T>;

    BetterLinkedList() = default;
    BetterLinkedList(const BetterLinkedList&) = delete;
    BetterLinkedList& operator=(const BetterLinkedList&) = delete;
    ~BetterLinkedList() { Clear(); }

    std::size_t Count() const { return count_; }
    Node* First() const { return head_; }
    Node* Last() const { return tail_; }

    Node* AddFirst(T value) { return Link(Node::Get(std::move(value)), nullptr, head_); }
    Node* AddLast(T value) { return Link(Node::Get(std::move(value)), tail_, nullptr); }
    // Throws InvalidOperationException for a node of another list.
    Node* AddBefore(Node* node, T value) {
        Check(node);
        return Link(Node::Get(std::move(value)), node->mPrev, node);
    }
    Node* AddAfter(Node* node, T value) {
        Check(node);
        return Link(Node::Get(std::move(value)), node, node->mNext);
    }

    Node* Find(const T& value) const {
        for (Node* n = head_; n; n = n->mNext)
            if (n->Value() == value) return n;
        return nullptr;
    }
    Node* FindLast(const T& value) const {
        for (Node* n = tail_; n; n = n->mPrev)
            if (n->Value() == value) return n;
        return nullptr;
    }
    bool Contains(const T& value) const { return Find(value) != nullptr; }

    // Removes the first node holding `value`; false when there is none.
    bool Remove(const T& value) {
        Node* node = Find(value);
        if (!node) return false;
        Remove(node);
        return true;
    }
    // Removes and releases `node`, which must belong to this list.
    void Remove(Node* node) {
        Check(node);
        Node::Release(Unlink(node));
    }
    // Throw InvalidOperationException on an empty list.
    void RemoveFirst() {
        if (!head_) throw engine::InvalidOperationException("the list is empty");
        Remove(head_);
    }
    void RemoveLast() {
        if (!tail_) throw engine::InvalidOperationException("the list is empty");
        Remove(tail_);
    }
    void Clear() {
        while (head_)
            Remove(head_);
    }
    // Copies the values into `array` from `index`; it must have room for Count() more.
    void CopyTo(T* array, std::size_t index) const {
        for (Node* n = head_; n; n = n->mNext)
            array[index++] = n->Value();
    }

    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = T*;
        using reference = T&;
        explicit Iterator(Node* node = nullptr) : node_(node) {}
        T& operator*() const { return node_->Value(); }
        Iterator& operator++() {
            node_ = node_->Next();
            return *this;
        }
        Iterator operator++(int) {
            Iterator old = *this;
            ++*this;
            return old;
        }
        friend bool operator==(const Iterator&, const Iterator&) = default;

    private:
        Node* node_;
    };
    Iterator begin() const { return Iterator(head_); }
    Iterator end() const { return Iterator(); }

private:
    void Check(const Node* node) const {
        if (!node || node->mList != this) {
            throw engine::InvalidOperationException("the node does not belong to this list");
        }
    }
    Node* Link(std::unique_ptr<Node> owned, Node* prev, Node* next) {
        Node* node = owned.release();  // the list owns its nodes through the links
        node->mList = this;
        node->mPrev = prev;
        node->mNext = next;
        (prev ? prev->mNext : head_) = node;
        (next ? next->mPrev : tail_) = node;
        ++count_;
        return node;
    }
    std::unique_ptr<Node> Unlink(Node* node) {
        (node->mPrev ? node->mPrev->mNext : head_) = node->mNext;
        (node->mNext ? node->mNext->mPrev : tail_) = node->mPrev;
        --count_;
        return std::unique_ptr<Node>(node);
    }

    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    std::size_t count_ = 0;
};

}  // namespace CustomDataStruct
