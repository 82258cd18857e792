/*
 * Links and unlinks list nodes while iterators may be standing on them. Adding ends in Link and
 * taking out ends in remove; these two keep head, tail and count in step and tell the attached
 * iterators, and a move is one followed by the other. A node's list field says where it is linked,
 * and the public calls check it first, so a linked node is not added again and a foreign one is
 * not taken out. Iterators attach themselves when made and detach when destroyed.
 */
#include "engine/core/list.h"

#include "engine/core/debug.h"

TListVoid::~TListVoid() {
    // The iterators outlive the list; they must not touch it when they go.
    for (TListVoidIterator* it = fIterators; it;) {
        // The link is read before it is cleared, or the walk would end after one iterator.
        TListVoidIterator* next = it->fNextIterator;
        it->fList = nullptr;
        it->fNextIterator = nullptr;
        it = next;
    }
    fIterators = nullptr;
}

// Puts a free node behind afterNode, or at the head when afterNode is null. It checks nothing
// itself. The node takes over afterNode's old next before that link is overwritten.
void TListVoid::Link(TListNode* node, TListNode* afterNode) {
    node->list = this;
    node->prev = afterNode;
    node->next = afterNode ? afterNode->next : fHead;
    if (node->next)
        node->next->prev = node;
    else
        fTail = node;
    if (afterNode)
        afterNode->next = node;
    else
        fHead = node;
    ++fCount;
    for (TListVoidIterator* it = fIterators; it; it = it->fNextIterator)
        it->NodeAdded(node);
}

void TListVoid::addHead(TListNode* node) {
    if (!node || node->list) {
        DebugPrintf("TListVoid::addHead() - inNode has NodeList");
        return;
    }
    Link(node, nullptr);
}

void TListVoid::addTail(TListNode* node) {
    if (!node || node->list) {
        DebugPrintf("TListVoid::addTail() - inNode has NodeList");
        return;
    }
    // In an empty list fTail is null, which Link takes to mean the head, the right place for an
    // only node.
    Link(node, fTail);
}

void TListVoid::insert(TListNode* node, TListNode* afterNode) {
    if (!node || node->list) {
        DebugPrintf("TListVoid::insert() - inNode has NodeList");
        return;
    }
    if (afterNode && afterNode->list != this) {
        DebugPrintf("TListVoid::insert() - afterNode's NodeList is not me");
        return;
    }
    Link(node, afterNode);
}

TListNode* TListVoid::removeHead() {
    if (!fHead)
        return nullptr;
    TListNode* node = fHead;
    remove(node);
    return node;
}

void TListVoid::remove(TListNode* node) {
    if (!node || node->list != this) {
        DebugPrintf("TListVoid::remove() - node's NodeList is not me");
        return;
    }
    if (node->prev)
        node->prev->next = node->next;
    else
        fHead = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        fTail = node->prev;
    --fCount;
    // The iterators see the node with its old links still in place.
    for (TListVoidIterator* it = fIterators; it; it = it->fNextIterator)
        it->NodeRemoved(node);
    node->next = nullptr;
    node->prev = nullptr;
    // A null list marks the node as free; without this, every later add of it would be refused.
    node->list = nullptr;
}

void TListVoid::moveBefore(TListNode* node, TListNode* beforeNode) {
    if (!node || node->list != this) {
        DebugPrintf("TListVoid::moveBefore() - node's NodeList is not me");
        return;
    }
    if (beforeNode && beforeNode != node) {
        if (beforeNode->list != this) {
            DebugPrintf("TListVoid::moveBefore() - beforeNode's NodeList is not me");
            return;
        }
        remove(node);
        // prev is read after the removal on purpose. When B moves before C in A B C, C's prev is A
        // by now; read earlier, it would have been B itself.
        Link(node, beforeNode->prev);
        return;
    }
    if (!node->prev)
        return;
    // With no other node to go by, the node moves one place towards the head. In A B C, moving C
    // finds A and gives A C B; moving B finds null and makes B the head.
    TListNode* after = node->prev->prev;
    remove(node);
    Link(node, after);
}

void TListVoid::moveAfter(TListNode* node, TListNode* afterNode) {
    if (!node || node->list != this) {
        DebugPrintf("TListVoid::moveAfter() - node's NodeList is not me");
        return;
    }
    if (afterNode && afterNode != node) {
        if (afterNode->list != this) {
            DebugPrintf("TListVoid::moveAfter() - afterNode's NodeList is not me");
            return;
        }
        // Iterators see a move as a removal and an addition. A forward one standing on the node
        // falls back to the node before it, so it meets the moved node again further on.
        remove(node);
        Link(node, afterNode);
        return;
    }
    if (!node->next)
        return;
    // This is read first because remove clears the node's links.
    TListNode* after = node->next;
    remove(node);
    Link(node, after);
}

void TListVoid::attachIterator(TListVoidIterator* iterator) {
    if (!iterator)
        return;
    // The last iterator of the chain also has no next one, so the chain itself is asked too:
    // attaching it twice would make a ring.
    bool chained = iterator->fNextIterator != nullptr;
    for (TListVoidIterator* it = fIterators; it && !chained; it = it->fNextIterator)
        chained = it == iterator;
    if (chained) {
        DebugPrintf("TListVoid::attachIterator() - inIterator has next iterator");
        return;
    }
    iterator->fNextIterator = fIterators;
    fIterators = iterator;
}

void TListVoid::detachIterator(TListVoidIterator* iterator) {
    if (!iterator)
        return;
    // Walking the addresses of the links lets the first iterator be unhooked like the others.
    for (TListVoidIterator** link = &fIterators; *link; link = &(*link)->fNextIterator) {
        if (*link == iterator) {
            *link = iterator->fNextIterator;
            break;
        }
    }
    iterator->fNextIterator = nullptr;
}

TListVoidIterator::TListVoidIterator(TListVoid* list) : fList(list) {
    if (fList)
        fList->attachIterator(this);
}

TListVoidIterator::~TListVoidIterator() {
    if (fList)
        fList->detachIterator(this);
}

void TListVoidIteratorForward::NodeRemoved(TListNode* node) {
    // Stepping back makes the following Next give the node after the removed one: in A B C, losing
    // B leaves A, and then comes C. When the head goes, the position becomes null, and Next starts
    // at the new head.
    if (node == fCurrent)
        fCurrent = node->prev;
}

TListNode* TListVoidIteratorForward::Next() {
    if (!fList)
        return fCurrent = nullptr;
    // Null means both before the start and past the end, so a call after the walk has ended starts
    // it over.
    return fCurrent = fCurrent ? fCurrent->next : fList->GetHead();
}

void TListVoidIteratorBackward::NodeRemoved(TListNode* node) {
    // Backward walks step the other way, to the node already visited, so that Next gives the one
    // before the removed node.
    if (node == fCurrent)
        fCurrent = node->next;
}

TListNode* TListVoidIteratorBackward::Next() {
    if (!fList)
        return fCurrent = nullptr;
    return fCurrent = fCurrent ? fCurrent->prev : fList->GetTail();
}
