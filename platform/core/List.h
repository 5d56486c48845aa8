// CList and the framework's named lists: doubly linked, walked with POSITION values.
#pragma once

#include "core/Collection.h"

// A doubly linked list that owns its nodes; a POSITION is the address of a node. Insertions go
// through Link and removals through Unlink, which keep the end pointers and the count in step, and
// the element accessors go through Existing, which throws on null. A position stays valid while
// its own element is in the list, whatever happens to the others, and must not be used after that.
// The classes at the end fix the element type and add run-time class information.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
    struct CNode {
        CNode* pNext;
        CNode* pPrev;
        TYPE data;
    };

public:
    explicit CList(int /*nBlockSize: no blocks here*/ = 10) {}
    ~CList() override { RemoveAll(); }
    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;

    int GetCount() const { return m_nCount; }
    int GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    TYPE& GetHead() { return Existing(m_pNodeHead)->data; }
    const TYPE& GetHead() const { return Existing(m_pNodeHead)->data; }
    TYPE& GetTail() { return Existing(m_pNodeTail)->data; }
    const TYPE& GetTail() const { return Existing(m_pNodeTail)->data; }

    TYPE RemoveHead()
    {
        CNode* node = Existing(m_pNodeHead);
        // Copied before Unlink, which deletes the node the value lives in.
        TYPE value = node->data;
        Unlink(node);
        return value;
    }
    TYPE RemoveTail()
    {
        CNode* node = Existing(m_pNodeTail);
        TYPE value = node->data;
        Unlink(node);
        return value;
    }

    // TYPE(newElement) converts the argument to the stored type, so a CStringList given an LPCTSTR
    // keeps a CString of its own.
    POSITION AddHead(ARG_TYPE newElement) { return Position(Link(new CNode{nullptr, nullptr, TYPE(newElement)}, nullptr, m_pNodeHead)); }
    POSITION AddTail(ARG_TYPE newElement) { return Position(Link(new CNode{nullptr, nullptr, TYPE(newElement)}, m_pNodeTail, nullptr)); }
    void AddHead(const CList* pNewList)
    {
        // Walk backwards so that the other list keeps its order in front of this one.
        for (CNode* n = pNewList->m_pNodeTail; n; n = n->pPrev)
            AddHead(n->data);
    }
    // The elements are copied: the other list stays as it was, and with pointer elements both
    // lists then refer to the same objects.
    void AddTail(const CList* pNewList)
    {
        for (CNode* n = pNewList->m_pNodeHead; n; n = n->pNext)
            AddTail(n->data);
    }

    // Deletes the nodes only; what pointer elements point to is left to its owner.
    void RemoveAll()
    {
        while (m_pNodeHead)
            Unlink(m_pNodeHead);
    }

    POSITION GetHeadPosition() const { return Position(m_pNodeHead); }
    POSITION GetTailPosition() const { return Position(m_pNodeTail); }
    TYPE& GetNext(POSITION& rPosition)
    {
        CNode* node = Existing(Node(rPosition));
        // Moved on before the element is returned, so a caller that kept the old position may
        // remove that element and go on walking. After the last element the position is null,
        // which ends the walk.
        rPosition = Position(node->pNext);
        return node->data;
    }
    const TYPE& GetNext(POSITION& rPosition) const { return const_cast<CList*>(this)->GetNext(rPosition); }
    TYPE& GetPrev(POSITION& rPosition)
    {
        CNode* node = Existing(Node(rPosition));
        rPosition = Position(node->pPrev);
        return node->data;
    }
    const TYPE& GetPrev(POSITION& rPosition) const { return const_cast<CList*>(this)->GetPrev(rPosition); }
    TYPE& GetAt(POSITION position) { return Existing(Node(position))->data; }
    const TYPE& GetAt(POSITION position) const { return Existing(Node(position))->data; }
    void SetAt(POSITION pos, ARG_TYPE newElement) { Existing(Node(pos))->data = newElement; }
    void RemoveAt(POSITION position) { Unlink(Existing(Node(position))); }

    POSITION InsertBefore(POSITION position, ARG_TYPE newElement)
    {
        // Null means the head here and the tail in InsertAfter, so both also work on an empty
        // list.
        if (!position)
            return AddHead(newElement);
        CNode* at = Node(position);
        return Position(Link(new CNode{nullptr, nullptr, TYPE(newElement)}, at->pPrev, at));
    }
    POSITION InsertAfter(POSITION position, ARG_TYPE newElement)
    {
        if (!position)
            return AddTail(newElement);
        CNode* at = Node(position);
        return Position(Link(new CNode{nullptr, nullptr, TYPE(newElement)}, at, at->pNext));
    }

    // The first element equal to searchValue after startAfter (from the head when null).
    POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const
    {
        // The search begins behind startAfter, so passing in the last hit finds the next one.
        CNode* n = startAfter ? Node(startAfter)->pNext : m_pNodeHead;
        for (; n; n = n->pNext)
            if (CompareElements(&n->data, &searchValue))
                return Position(n);
        return nullptr;
    }
    POSITION FindIndex(int nIndex) const
    {
        if (nIndex < 0 || nIndex >= m_nCount)
            return nullptr;
        // With 3 elements the valid indexes are 0 to 2, and index 2 follows pNext twice from the
        // head.
        CNode* n = m_pNodeHead;
        while (nIndex-- > 0)
            n = n->pNext;
        return Position(n);
    }

    // The element count (WriteCount), then each element (SerializeElements), head first.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar.WriteCount(DWORD_PTR(m_nCount));
            for (CNode* n = m_pNodeHead; n; n = n->pNext)
                SerializeElements<TYPE>(ar, &n->data, 1);
            return;
        }
        DWORD_PTR count = ar.ReadCount();
        ar.EnsureRemaining(ULONGLONG(count) * ArchivedElementSize<TYPE>());
        while (count-- > 0) {
            TYPE element{};
            SerializeElements<TYPE>(ar, &element, 1);
            // Loading appends, so elements already in the list stay in front of those read.
            AddTail(element);
        }
    }

private:
    static POSITION Position(CNode* node) { return reinterpret_cast<POSITION>(node); }
    static CNode* Node(POSITION position) { return reinterpret_cast<CNode*>(position); }
    static CNode* Existing(CNode* node)
    {
        // The head of an empty list, or a position past the end, is a fault of the caller.
        if (!node)
            AfxThrowNotSupportedException();
        return node;
    }
    // prev and next must be neighbours. A null prev makes the node the head and a null next makes
    // it the tail; in an empty list both are null and it becomes both.
    CNode* Link(CNode* node, CNode* prev, CNode* next)
    {
        node->pPrev = prev;
        node->pNext = next;
        (prev ? prev->pNext : m_pNodeHead) = node;
        (next ? next->pPrev : m_pNodeTail) = node;
        ++m_nCount;
        return node;
    }
    // Joins the neighbours, or moves an end pointer where there is none, before the node goes.
    // Removing the only node leaves both ends null.
    void Unlink(CNode* node)
    {
        (node->pPrev ? node->pPrev->pNext : m_pNodeHead) = node->pNext;
        (node->pNext ? node->pNext->pPrev : m_pNodeTail) = node->pPrev;
        --m_nCount;
        delete node;
    }

    CNode* m_pNodeHead = nullptr;
    CNode* m_pNodeTail = nullptr;
    int m_nCount = 0;
};

// Holds pointers without owning them.
class CObList : public CList<CObject*, CObject*> {
    DECLARE_SERIAL(CObList)
public:
    using CList::CList;
};

class CPtrList : public CList<void*, void*> {
    DECLARE_DYNAMIC(CPtrList)
public:
    using CList::CList;
};

// Elements are CString but arguments are LPCTSTR, so Find gives CompareElements pointers to two
// different types.
class CStringList : public CList<CString, LPCTSTR> {
    DECLARE_SERIAL(CStringList)
public:
    using CList::CList;
};
