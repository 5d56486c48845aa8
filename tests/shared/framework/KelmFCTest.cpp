// The thin document bases of the maker's smaller programs.
#include "core/Archive.h"
#include "core/MemFile.h"
#include "framework/KelmFCDocument.h"

#include <gtest/gtest.h>

#include <memory>

TEST(KelmFCDocument, CreatableByClassAndStoresNothing)
{
    std::unique_ptr<CObject> object(RUNTIME_CLASS(CKelmFCDocument)->CreateObject());
    // CreateObject returns a plain CObject pointer, so the cast checks the class that was made.
    auto* doc = dynamic_cast<CKelmFCDocument*>(object.get());
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->OnNewDocument());
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        doc->Serialize(ar);
        // Close flushes the archive's buffer, so the length below counts whatever was stored.
        ar.Close();
    }
    EXPECT_EQ(file.GetLength(), 0u);
}
