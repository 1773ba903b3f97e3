#pragma once
// SPtrArray: a growable array of untyped pointers with separate size (elements in use) and
// capacity (slots allocated). It owns the slot block only, never what the slots point to.
//
// Growth never throws: the slot block comes from calloc/realloc, and an operation whose growth
// fails returns -1 and leaves the array as it was.

class SPtrArray {
  public:
    using CompareFn = int (*)(const void*, const void*);

    SPtrArray();
    virtual ~SPtrArray();
    SPtrArray(const SPtrArray&) = delete;
    SPtrArray& operator=(const SPtrArray&) = delete;

    int GetSize() const { return m_size; }
    int GetUpperBound() const { return m_size - 1; }
    int GetCapacity() const { return m_capacity; }

    // Unchecked element access.
    void* GetAt(int i) const { return m_data[i]; }
    void* operator[](int i) const { return m_data[i]; }
    void*& ElementAt(int i) { return m_data[i]; }
    void*& operator[](int i) { return m_data[i]; }
    void** GetData() const { return m_data; }
    void SetAt(int i, void* p) { m_data[i] = p; }

    // Stores p in slot i, growing the capacity when needed; size = max(size, i + 1).
    // 0, or -1 when the array cannot grow (nothing is stored then).
    int SetAtGrow(int i, void* p);
    // The new element's index, or -1 when the array cannot grow.
    int Add(void* p);

    // n = 0 frees the slot block; otherwise ensures capacity >= n without changing the size.
    // 0, or -1 when memory runs out or n is not a valid slot count.
    int SetSize(int n);
    // growBy replaces the current one unless it is -1; initial replaces initialSize when above 0.
    void SetSizeInit(int initial, int growBy);
    void RemoveAll() { SetSize(0); }
    // Trims the capacity to the size (after bulk loading).
    void FreeExtra();
    // Forgets the slot block without freeing it: the caller has taken it over.
    void DropData();

    // Inserts count copies of p before i; an i beyond the size leaves null slots between.
    // 0, or -1 when the array cannot grow or the arguments are invalid (nothing changes then).
    int InsertAt(int i, void* p, int count = 1);
    // Inserts all of other's elements before i, in order. 0 or -1 as above.
    int InsertAt(int i, const SPtrArray* other);
    // Removes count elements from i (the range must lie within the size).
    void RemoveAt(int i, int count = 1);

    // Makes this array an element-by-element copy of other. 0, or -1 when it cannot grow.
    int Copy(const SPtrArray& other);
    // Adds other's elements at the end; the index of the first added one (the old size),
    // or -1 when the array cannot grow.
    int Append(const SPtrArray& other);

    // Index of the first element equal to p, or -1.
    int GetPtrIndex(const void* p) const;

    // cmp receives pointers to two slots. The order of equal elements is not defined.
    void Sort(CompareFn cmp);
    // Puts the sorted elements into target, leaving this array as it is. With fewer than two
    // elements nothing happens (callers copy first). 0, or -1 when target cannot grow.
    int SortInto(CompareFn cmp, SPtrArray* target) const;

  protected:
    void** m_data = nullptr;
    int m_size = 0;
    int m_capacity = 0;
    int m_growBy = 0;  // 0: computed from the capacity
    int m_initialSize = 10;
};
