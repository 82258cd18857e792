// Doubly linked lists of separate nodes, so one element can stand in several lists at once.
// Lists never own their elements. Every walk goes through an iterator attached to the list,
// which the list corrects when the node under it is removed.
#pragma once

#include "engine/core/exceptions.h"
#include "engine/core/memory.h"

class TListVoid;
class TListVoidIterator;

// The links live in the node and not in the element, and a node has room for one list at a time.
// To stand in several lists, an element needs a node in each.
struct TListNode {
    TListNode* next = nullptr;
    TListNode* prev = nullptr;
    TListVoid* list = nullptr; // null while free
};

// TList casts its plain nodes to this type without a check, so a node linked into a TList by hand
// must be one of these with the same T.
template <class T> struct TListNodeOf : TListNode, THeapObject { T data{}; };

class TListVoid : public THeapObject {
public:
    TListVoid() = default;
    TListVoid(const TListVoid&) = delete;
    TListVoid& operator=(const TListVoid&) = delete;
    virtual ~TListVoid();

    void addHead(TListNode* node);
    void addTail(TListNode* node);
    // A null afterNode puts the node at the head; one from another list is refused.
    void insert(TListNode* node, TListNode* afterNode);
    // Null for an empty list. The node comes back free, and the list keeps no hold on it.
    TListNode* removeHead();
    void remove(TListNode* node);
    // Null, or the node itself, as beforeNode moves it one place towards the head; a node already
    // there stays. moveAfter does the same towards the tail.
    void moveBefore(TListNode* node, TListNode* beforeNode);
    void moveAfter(TListNode* node, TListNode* afterNode);
    void attachIterator(TListVoidIterator* iterator);
    void detachIterator(TListVoidIterator* iterator);

    TListNode* GetHead() const { return fHead; }
    TListNode* GetTail() const { return fTail; }
    long GetCount() const { return fCount; }

protected:
    TListNode* fHead = nullptr;
    TListNode* fTail = nullptr;
    long fCount = 0;
    // The attached iterators, newest first, chained through their fNextIterator. The list does not
    // own them.
    TListVoidIterator* fIterators = nullptr;

private:
    void Link(TListNode* node, TListNode* afterNode);
};

class TListVoidIterator {
public:
    // A null list is allowed; Next then gives null from the start.
    explicit TListVoidIterator(TListVoid* list);
    TListVoidIterator(const TListVoidIterator&) = delete;
    TListVoidIterator& operator=(const TListVoidIterator&) = delete;
    virtual ~TListVoidIterator();

    virtual void Reset() { fCurrent = nullptr; }
    virtual TListNode* Current() { return fCurrent; }
    // Nothing to correct by default: the position is a node, not an index, so an added node is met
    // if it is linked in ahead of the walk.
    virtual void NodeAdded(TListNode*) {}
    // Called after the neighbours have been joined but while the node still has its own links,
    // which the overrides use to step off it.
    virtual void NodeRemoved(TListNode* node) = 0;
    virtual TListNode* Next() = 0;

    TListVoid* GetList() const { return fList; }

protected:
    friend class TListVoid;
    // Set to null by the list's destructor, so an iterator may outlive its list.
    TListVoid* fList;
    TListVoidIterator* fNextIterator = nullptr;
    // Null before the first Next and again after the last node.
    TListNode* fCurrent = nullptr;
};

class TListVoidIteratorForward : public TListVoidIterator {
public:
    using TListVoidIterator::TListVoidIterator;
    void NodeRemoved(TListNode* node) override;
    TListNode* Next() override;
};

class TListVoidIteratorBackward : public TListVoidIterator {
public:
    using TListVoidIterator::TListVoidIterator;
    void NodeRemoved(TListNode* node) override;
    TListNode* Next() override;
};

// The typed list, which makes its own nodes and keeps used ones in a pool for the next value.
// Values are copied into the nodes; where T is a pointer, what it points to is not deleted.
template <class T> class TList : public TListVoid {
public:
    using Node = TListNodeOf<T>;

    TList() = default;
    // The nodes have to be freed here, because TListNode has no virtual destructor and the base
    // class does not know their full type. Iterators are still attached at this point and are told
    // of each removal.
    ~TList() override {
        while (TListNode* node = removeHead())
            delete static_cast<Node*>(node);
        while (fPool) {
            TListNode* node = fPool;
            // The next link must be read before the node that holds it is deleted.
            fPool = node->next;
            delete static_cast<Node*>(node);
        }
    }

    Node* append(const T& value) {
        Node* node = Take(value);
        addTail(node);
        return node;
    }
    Node* prepend(const T& value) {
        Node* node = Take(value);
        addHead(node);
        return node;
    }
    // A node to link by hand (insert, moveBefore ...), from the pool when one is free.
    Node* NewNode(const T& value) { return Take(value); }

    // A linear search with the == of T, so a value held twice gives the node nearer the head.
    Node* FindNode(const T& value);

    // Takes a node of this list out and keeps it in the pool; other nodes are left alone.
    void RemoveNode(TListNode* node) {
        if (!node || node->list != this) {
            // Called for its diagnostic only: it changes nothing for such a node. Recycling must
            // be skipped too, as the node may still be linked into another list.
            remove(node);
            return;
        }
        remove(node);
        Recycle(node);
    }
    // Takes the first node holding value out; false when there is none.
    bool Remove(const T& value) {
        Node* node = FindNode(value);
        if (!node)
            return false;
        RemoveNode(node);
        return true;
    }
    // Puts a free node into the pool, and ignores null and nodes that are still linked. The old
    // value stays in the node until Take overwrites it.
    void Recycle(TListNode* node) {
        if (!node || node->list)
            return;
        node->next = fPool;
        fPool = node;
    }

    Node* Head() const { return static_cast<Node*>(fHead); }
    Node* Tail() const { return static_cast<Node*>(fTail); }

private:
    Node* Take(const T& value) {
        Node* node;
        if (fPool) {
            node = static_cast<Node*>(fPool);
            fPool = fPool->next;
            // In the pool, next was the link to the next spare node; it is cleared so that the
            // node starts out free.
            node->next = nullptr;
        } else {
            node = new Node;
            if (!node)
                throw VLAllocFailedException(long(sizeof(Node)));
        }
        node->data = value;
        return node;
    }

    TListNode* fPool = nullptr;
};

template <class T> class TListIteratorForward : public TListVoidIteratorForward {
public:
    explicit TListIteratorForward(TList<T>* list) : TListVoidIteratorForward(list) {}
    // The cast holds because the constructor takes only a TList of the same T.
    TListNodeOf<T>* Next() override { return static_cast<TListNodeOf<T>*>(TListVoidIteratorForward::Next()); }
};

template <class T> class TListIteratorBackward : public TListVoidIteratorBackward {
public:
    explicit TListIteratorBackward(TList<T>* list) : TListVoidIteratorBackward(list) {}
    TListNodeOf<T>* Next() override {
        return static_cast<TListNodeOf<T>*>(TListVoidIteratorBackward::Next());
    }
};

// Defined down here because it needs TListIteratorForward, which itself needs TList. The iterator
// is attached for the length of the search and detaches on either return.
template <class T> typename TList<T>::Node* TList<T>::FindNode(const T& value) {
    TListIteratorForward<T> it(this);
    while (Node* node = it.Next())
        if (node->data == value)
            return node;
    return nullptr;
}
