/*
 * Checks the run-time class information and the exception classes of the platform layer. Three
 * small sample classes are declared with the dynamic, dyncreate and serial macros, and the tests
 * follow their base links, find them by name and create objects from them. The exception tests
 * throw through the AfxThrow helpers, catch by pointer and read the texts. Whoever catches such a
 * pointer also ends it with Delete, after the last use of the object.
 */
#include "core/Array.h"
#include "core/Exceptions.h"
#include "core/Object.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>

// Declared dynamic only, so it has a name and a base link but cannot be created;
// CreationByClassName relies on that.
class CObjShape : public CObject {
    DECLARE_DYNAMIC(CObjShape)
};
IMPLEMENT_DYNAMIC(CObjShape, CObject)

class CObjCircle : public CObjShape {
    // Deriving from CObjShape gives a base chain of three links, CObjCircle, CObjShape and
    // CObject, which IsKindOf has to walk.
    DECLARE_DYNCREATE(CObjCircle)
public:
    // The non-zero start value shows that creation by name really ran the constructor.
    int m_radius = 3;
};
IMPLEMENT_DYNCREATE(CObjCircle, CObjShape)

class CObjRecord : public CObject {
    DECLARE_SERIAL(CObjRecord)
};
// The number 4 and the flag VERSIONABLE_SCHEMA are stored together, and the first test expects
// m_wSchema to hold both.
IMPLEMENT_SERIAL(CObjRecord, CObject, VERSIONABLE_SCHEMA | 4)

TEST(CRuntimeClassTest, ClassesKnowTheirNameSchemaAndBase)
{
    EXPECT_STREQ(RUNTIME_CLASS(CObjCircle)->m_lpszClassName, "CObjCircle");
    EXPECT_EQ(RUNTIME_CLASS(CObjCircle)->m_pBaseClass, RUNTIME_CLASS(CObjShape));
    EXPECT_EQ(RUNTIME_CLASS(CObjShape)->m_pBaseClass, RUNTIME_CLASS(CObject));
    EXPECT_EQ(RUNTIME_CLASS(CObjRecord)->m_wSchema, VERSIONABLE_SCHEMA | 4);
    EXPECT_EQ(RUNTIME_CLASS(CObjCircle)->m_nObjectSize, int(sizeof(CObjCircle)));

    CObjCircle circle;
    // Asking through a base reference shows that the answer comes from the object and not from the
    // type it is seen as.
    const CObject& asObject = circle;
    EXPECT_EQ(asObject.GetRuntimeClass(), RUNTIME_CLASS(CObjCircle));
}

TEST(CRuntimeClassTest, IsKindOfFollowsTheBaseChain)
{
    CObjCircle circle;
    CObjRecord record;
    EXPECT_TRUE(circle.IsKindOf(RUNTIME_CLASS(CObjCircle)));
    EXPECT_TRUE(circle.IsKindOf(RUNTIME_CLASS(CObjShape)));
    EXPECT_TRUE(circle.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(circle.IsKindOf(RUNTIME_CLASS(CObjRecord)));
    EXPECT_FALSE(record.IsKindOf(RUNTIME_CLASS(CObjShape)));

    CObject* p = &circle;
    // The downcast checks the object's class at run time: it gives the same object for a base and
    // null for an unrelated class.
    EXPECT_EQ(DYNAMIC_DOWNCAST(CObjShape, p), &circle);
    EXPECT_EQ(DYNAMIC_DOWNCAST(CObjRecord, p), nullptr);
}

TEST(CRuntimeClassTest, CreationByClassName)
{
    // The caller owns the new object. unique_ptr deletes it as a CObject, so that class needs a
    // virtual destructor.
    std::unique_ptr<CObject> circle(CRuntimeClass::CreateObject("CObjCircle"));
    ASSERT_NE(circle, nullptr);
    // Must stop the test on failure, because the static_cast below is only valid for a real
    // CObjCircle.
    ASSERT_TRUE(circle->IsKindOf(RUNTIME_CLASS(CObjCircle)));
    EXPECT_EQ(static_cast<CObjCircle*>(circle.get())->m_radius, 3);

    std::unique_ptr<CObject> record(RUNTIME_CLASS(CObjRecord)->CreateObject());
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->IsSerializable());
    EXPECT_FALSE(circle->IsSerializable());

    // Only a dynamic class: known by name, but it cannot be made.
    EXPECT_EQ(CRuntimeClass::FromName("CObjShape"), RUNTIME_CLASS(CObjShape));
    EXPECT_EQ(CRuntimeClass::CreateObject("CObjShape"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("CObjNoSuchClass"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName(nullptr), nullptr);
}

TEST(CRuntimeClassTest, OneRegistryForThePlatformLibraryAndTheProgram)
{
    // CObArray is registered by the platform library, the test classes by this program.
    std::unique_ptr<CObject> array(CRuntimeClass::CreateObject("CObArray"));
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->GetRuntimeClass(), RUNTIME_CLASS(CObArray));
    EXPECT_EQ(CRuntimeClass::FromName("CObjRecord"), RUNTIME_CLASS(CObjRecord));
    EXPECT_EQ(CRuntimeClass::FromName("CObject"), RUNTIME_CLASS(CObject));
}

TEST(CExceptionTest, ThrownAsPointersAndCaughtByBase)
{
    struct Case {
        void (*raise)();
        CRuntimeClass* cls;
    };
    const Case cases[] = {
        {[] { AfxThrowArchiveException(CArchiveException::badSchema, "test.vmr"); }, RUNTIME_CLASS(CArchiveException)},
        {[] { AfxThrowFileException(CFileException::fileNotFound, 2, "a.txt"); }, RUNTIME_CLASS(CFileException)},
        {[] { AfxThrowMemoryException(); }, RUNTIME_CLASS(CMemoryException)},
        {[] { AfxThrowNotSupportedException(); }, RUNTIME_CLASS(CNotSupportedException)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls->m_lpszClassName);
        // Without this flag a helper that returned without throwing would skip the checks in the
        // handler and the test would still pass.
        bool caught = false;
        try {
            c.raise();
        } catch (CException* e) {
            caught = true;
            // The handler catches by base class, yet the object must still report the exact class
            // that was thrown.
            EXPECT_EQ(e->GetRuntimeClass(), c.cls);
            EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CException)));
            char text[256];
            EXPECT_TRUE(e->GetErrorMessage(text, sizeof text));
            EXPECT_GT(std::strlen(text), 0u);
            e->Delete();
        }
        EXPECT_TRUE(caught);
    }
}

TEST(CExceptionTest, CausesAndTheirTexts)
{
    try {
        AfxThrowArchiveException(CArchiveException::badSchema, "test.vmr");
    } catch (CArchiveException* e) {
        EXPECT_EQ(e->m_cause, 7);
        EXPECT_EQ(e->m_strFileName, "test.vmr");
        char text[256];
        e->GetErrorMessage(text, sizeof text);
        EXPECT_NE(std::strstr(text, "test.vmr"), nullptr);
        // A short buffer gets a cut, terminated text.
        char small[5];
        // Five bytes hold four characters and the terminating zero, hence the length 4 below.
        e->GetErrorMessage(small, sizeof small);
        EXPECT_EQ(std::strlen(small), 4u);
        e->Delete();
    }
    // The causes are compared with plain numbers, so reordering or inserting enumerators fails
    // here.
    EXPECT_EQ(CArchiveException::badIndex, 5);
    EXPECT_EQ(CArchiveException::badClass, 6);
    EXPECT_EQ(CArchiveException::endOfFile, 3);
    EXPECT_EQ(CArchiveException::generic, CArchiveException::genericException);
    EXPECT_EQ(CFileException::OsErrorToException(ENOENT), CFileException::fileNotFound);
    EXPECT_EQ(CFileException::OsErrorToException(EACCES), CFileException::accessDenied);
    EXPECT_EQ(CFileException::OsErrorToException(ENOSPC), CFileException::diskFull);
}

TEST(CExceptionTest, KeptExceptionIsNotFreedByDelete)
{
    CNotSupportedException kept;
    // With the flag cleared, Delete leaves the object alone, so it can still be asked for its
    // class below.
    kept.m_bAutoDelete = FALSE;
    kept.Delete(); // must not free an object on the stack
    EXPECT_TRUE(kept.IsKindOf(RUNTIME_CLASS(CNotSupportedException)));
}
