// The program's icons as the built executable carries them: every system it runs on finds
// an image it can draw, at the sizes the shell and the dialogs ask for.
#include <gtest/gtest.h>
#include <windows.h>
#include <set>
#include <string>
#include <utility>
#include "support/process.h"

namespace {

#pragma pack(push, 2)
struct GroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
struct GroupHeader {
    WORD reserved, type, count;
};
#pragma pack(pop)

class Icons : public ::testing::Test {
protected:
    void SetUp() override
    {
        module_ = LoadLibraryExA(BuiltProgram().c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(nullptr, module_) << BuiltProgram();
    }
    void TearDown() override
    {
        if (module_) FreeLibrary(module_);
    }

    const void* Resource(LPCSTR type, LPCSTR name, DWORD* size)
    {
        HRSRC found = FindResourceA(module_, name, type);
        if (!found) return nullptr;
        *size = SizeofResource(module_, found);
        return LockResource(LoadResource(module_, found));
    }

    // (size, bits per pixel) of every image of the group, each checked against its own
    // header, which is what the system draws from.
    std::set<std::pair<int, int>> Images(const char* group)
    {
        std::set<std::pair<int, int>> images;
        DWORD size = 0;
        auto header = static_cast<const GroupHeader*>(Resource(RT_GROUP_ICON, group, &size));
        EXPECT_NE(nullptr, header) << group;
        if (!header || size < sizeof *header + header->count * sizeof(GroupEntry)) return images;
        auto entries = reinterpret_cast<const GroupEntry*>(header + 1);
        for (int i = 0; i < header->count; ++i) {
            const GroupEntry& e = entries[i];
            int pixels = e.width ? e.width : 256;
            DWORD imageSize = 0;
            auto image = static_cast<const BITMAPINFOHEADER*>(Resource(RT_ICON, MAKEINTRESOURCEA(e.id), &imageSize));
            EXPECT_NE(nullptr, image) << group << " image " << e.id;
            if (!image) continue;
            EXPECT_EQ(e.bytes, imageSize) << group << " image " << e.id;
            EXPECT_EQ(pixels, image->biWidth) << group << " image " << e.id;
            EXPECT_EQ(pixels * 2, image->biHeight) << group << " image " << e.id;
            EXPECT_EQ(e.bitCount, image->biBitCount) << group << " image " << e.id;
            EXPECT_EQ(e.bitCount == 4 ? 16 : 0, e.colours) << group << " image " << e.id;
            // The whole image as the system reads it: header, palette, colours and mask.
            DWORD palette = image->biBitCount <= 8 ? (image->biClrUsed ? image->biClrUsed : 1u << image->biBitCount) : 0;
            DWORD colourRow = ((pixels * image->biBitCount + 31) / 32) * 4;
            DWORD maskRow = ((pixels + 31) / 32) * 4;
            EXPECT_EQ(image->biSize + palette * 4 + (colourRow + maskRow) * pixels, imageSize)
                << group << " image " << e.id;
            HICON icon = CreateIconFromResourceEx((PBYTE)image, imageSize, TRUE, 0x00030000, pixels, pixels, 0);
            EXPECT_NE(nullptr, icon) << group << " image " << e.id;
            if (icon) DestroyIcon(icon);
            images.insert({pixels, e.bitCount});
        }
        return images;
    }

    HMODULE module_ = nullptr;
};

TEST_F(Icons, EveryGroupHasPaletteAndTrueColourImagesAt16And32)
{
    for (const char* group : {"DELICON", "QYXICON"}) {
        std::set<std::pair<int, int>> images = Images(group);
        for (int size : {16, 32})
            for (int bits : {4, 8, 32})
                EXPECT_EQ(1u, images.count({size, bits})) << group << ": no " << size << " pixel image of " << bits << " bits";
    }
}

// The small icon at 125 % and 150 % (20 and 24 pixels), the large one at 150 % (48): the
// system would otherwise stretch a smaller image.
TEST_F(Icons, EveryGroupHasTheSizesOfScaledScreens)
{
    for (const char* group : {"DELICON", "QYXICON"})
        for (int size : {20, 24, 48})
            EXPECT_EQ(1u, Images(group).count({size, 8})) << group << ": no " << size << " pixel image";
}

BOOL CALLBACK NoteFirstName(HMODULE, LPCSTR, LPSTR name, LONG_PTR param)
{
    *reinterpret_cast<std::string*>(param) = IS_INTRESOURCE(name) ? "#" : name;
    return FALSE;
}

TEST_F(Icons, DelIconIsTheFirstGroup)
{
    // The shell shows an executable by its first icon group.
    std::string first;
    EnumResourceNamesA(module_, RT_GROUP_ICON, NoteFirstName, (LONG_PTR)&first);
    EXPECT_EQ("DELICON", first);
}

} // namespace
