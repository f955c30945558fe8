#pragma once
// The C interface of the PDF engine library libpxpdf10a.so, which the PDF export
// component loads at run time and binds by name: the ten entry points, the
// records they pass and the numbers of the engine's actions and settings.
// The engine is built on qpdf, Qt's PDF writer and poppler (engine/pdfdocument.h
// says why and what each does).
//
// Units. A page is given in units of its own resolutions (units per inch).
// Bitmaps are placed in drawing units, 24 to a unit of the page's resolution
// (at 1440 units per inch, 1/34560 inch or 1/480 point), from the page's
// top-left corner, x to the right and y down; PXPDF_XPOS and PXPDF_YPOS turn
// them into the engine's own units, 1/480 point, through the current page's
// resolutions. Metafiles, named watermarks and forms, link areas, bookmarks and
// outline targets are placed in units of the page's resolution.
//
// Text given to the engine is Windows-1252 (outline titles may be UTF-8, see
// PXPDF_IPROP_OUTLINECHARSET), passwords excepted, which are UTF-8; text it
// hands back is Windows-1252.
//
// On this 64-bit platform handles, pointers and the memory copy's size are
// 64-bit; every other number is 32-bit as the records below lay it out.

#include <cstdint>

extern "C" {

#pragma pack(push, 1)

// A page start (PXPDF_StartPXTPage).
struct TPXPDF_InitRec {
    int32_t Width;  // in units of the resolution
    int32_t Height;
    int32_t ResolutionX;  // units per inch
    int32_t ResolutionY;
    int32_t Rotation;  // degrees, a multiple of 90
    uint32_t PageValue;
    uint8_t Reserved1[8];
    uint8_t CreateThumbnails;
    uint8_t Reserved2[4];
};
static_assert(sizeof(TPXPDF_InitRec) == 37);

// A drawing or placement command (PXPDF_Action). Names are length-prefixed:
// one length byte, then at most 255 characters.
struct TPXPDF_Command {
    int32_t X;
    int32_t Y;
    int32_t Width;
    int32_t Height;
    int32_t ResolutionX;  // metafile drawing; for a placement: 1 a form, 0 a watermark
    int32_t ResolutionY;
    uint8_t Name[256];     // name or title
    uint8_t Name2[256];    // link target, bookmark name, outline name
    int32_t OutlineKind;   // 4 a top entry, 5 an entry under OutlineLevel
    int32_t OutlineLevel;  // the parent entry's number (0: the top)
    uint8_t Reserved[24];
};
static_assert(sizeof(TPXPDF_Command) == 568);

// A bitmap to draw (action 17). The bitmap is given by one of: Bitmap, a
// device-independent bitmap (BitmapInfo and Bits), JPEG data (Kind 2), or, for a
// repeated placement, the Number of a bitmap sent before on this document.
struct TPXGraphicDef {
    int32_t X;  // in drawing units
    int32_t Y;
    int32_t Width;
    int32_t Height;
    int32_t Number;          // set by the engine: the bitmap's number
    const void* Bitmap;      // a TPXPDF_Image
    const void* BitmapInfo;  // a BITMAPINFOHEADER with its colour table
    const void* Bits;
    const void* JPEGData;
    int32_t JPEGLength;
    int32_t Kind;  // 2: JPEG data
    uint8_t Reserved[16];
};
static_assert(sizeof(TPXGraphicDef) == 76);

#pragma pack(pop)

// Pixels handed to or from the engine: rows from the top, each pixel 0xAARRGGBB
// (not premultiplied) in native byte order.
struct TPXPDF_Image {
    int32_t Width;
    int32_t Height;
    int32_t BytesPerLine;
    const uint8_t* Bits;
};

// A metafile handle: the platform's recorded drawing (a QPicture's data) with its
// frame, in pixels at Resolution per inch.
struct TPXPDF_Metafile {
    const char* Data;
    uint32_t Size;
    int32_t Width;
    int32_t Height;
    int32_t Resolution;
};

// A page of an input PDF being read (callback message 3). Set Abort to 1 to stop
// the reading after this page.
struct TPXPDF_ReadPage {
    int32_t PageNumber;  // from 1
    int32_t Width;       // twentieths of a point
    int32_t Height;
    int32_t Abort;
    void* Engine;  // the engine's own, for PXPDF_ProcessPDF
};

// What PXPDF_ProcessPDF renders a read page into: the engine fills Image,
// valid until the callback returns.
struct TPXPDF_RenderTarget {
    TPXPDF_Image Image;
};

// Called by the engine: message 1 an error (Value its number, Data its text),
// 2 the input PDF's page count (Value), 3 a page read (Data a TPXPDF_ReadPage).
typedef void (*TPXPDF_Callback)(void* Component, int32_t Message, intptr_t Value, void* Data);

typedef intptr_t (*TPXPDF_Initialize)(int32_t, int32_t, int32_t, int32_t, TPXPDF_Callback Callback,
                                      void* Component);
typedef void (*TPXPDF_Finalize)(intptr_t Handle);
typedef void (*TPXPDF_SetIProp)(intptr_t Handle, int32_t Property, int32_t Value);
typedef void (*TPXPDF_SetSProp)(intptr_t Handle, int32_t Property, const char* Value);
typedef int64_t (*TPXPDF_Action)(intptr_t Handle, int32_t Action, intptr_t Value, void* Data);
typedef void (*TPXPDF_StartPXTPage)(intptr_t Handle, int32_t, const TPXPDF_InitRec* Page);
typedef int32_t (*TPXPDF_XPOS)(intptr_t Handle, int32_t Position);
typedef int32_t (*TPXPDF_YPOS)(intptr_t Handle, int32_t Position);
// Renders or extracts one read page: its text into Text (at most Length bytes,
// no terminator) for the text reading, else its picture at Resolution into
// Target. Returns the text's full length.
typedef int32_t (*TPXPDF_ProcessPDF)(void* Page, char* Text, int32_t Length, void* Target,
                                     int32_t Resolution);
typedef int32_t (*TPXPDF_PXTEXEC)(intptr_t Handle);

}  // extern "C"

// Actions.
enum : int32_t {
    PXPDF_BEGINDOC = 1,  // Data: the output file name, or null; 0 on success
    PXPDF_ENDDOC = 2,
    PXPDF_NEWPAGE = 3,
    PXPDF_ENDPAGE = 4,
    PXPDF_COPYTOMEMORY = 5,  // Value 0: the size; Value the size, Data a buffer: copies
    PXPDF_WRITEFILE = 6,     // Data: the file name; 0 on success
    PXPDF_RELEASEDOC = 7,
    PXPDF_LINKAREA = 9,
    PXPDF_BOOKMARK = 10,
    PXPDF_OUTLINE = 11,       // the entry's number
    PXPDF_DRAWMETAFILE = 12,  // Value: a TPXPDF_Metafile; Data: the command
    PXPDF_BEGINWATERMARK = 13,
    PXPDF_ENDWATERMARK = 14,
    PXPDF_PLACEWATERMARK = 15,
    PXPDF_COMMAND = 16,     // Data: the command text
    PXPDF_DRAWBITMAP = 17,  // Data: a TPXGraphicDef; the bitmap's number
};

// Integer settings.
enum : int32_t {
    PXPDF_IPROP_ENCODE = 1,    // 0 none, 1 ASCII85, 2 ASCIIHex
    PXPDF_IPROP_COMPRESS = 2,  // 0 none, 1 Flate, 2 RunLength
    PXPDF_IPROP_PAGEMODE = 3,  // 0 none, 1 outlines, 2 thumbnails, 3 full screen
    PXPDF_IPROP_FONTMODE = 4,
    PXPDF_IPROP_FASTCOMPRESS = 5,
    PXPDF_IPROP_CONVERTJPEG = 6,   // JPEG data stored again as the bitmaps are
    PXPDF_IPROP_ENCRYPTION = 7,    // 1 encrypt, 2 printing, 4 changing, 8 copying, 16 forms
    PXPDF_IPROP_INPUTMODE = 8,     // 0 ignore, 1 append to, 2 make watermarks, 3 as watermark
    PXPDF_IPROP_READMODE = 9,      // 0 none, 1 text, 2 picture, 3 bitmap
    PXPDF_IPROP_JPEGQUALITY = 12,  // 0 lossless, 1..5 quality 10, 25, 50, 75, 100
    PXPDF_IPROP_ERRORMESSAGES = 21,
    PXPDF_IPROP_FONTWIDTH = 22,
    PXPDF_IPROP_GRAPHICDRIVER = 23,   // 2: metafiles clipped to their box
    PXPDF_IPROP_OUTLINECHARSET = 24,  // 0 Windows-1252, 1 UTF-8
};

// Text settings.
enum : int32_t {
    PXPDF_SPROP_AUTHOR = 1,
    PXPDF_SPROP_CREATIONDATE = 2,  // "D:yyyymmdd"
    PXPDF_SPROP_MODDATE = 3,
    PXPDF_SPROP_PRODUCER = 4,
    PXPDF_SPROP_TITLE = 5,
    PXPDF_SPROP_SUBJECT = 6,
    PXPDF_SPROP_KEYWORDS = 7,
    PXPDF_SPROP_EXCLUDEDFONTS = 9,
    PXPDF_SPROP_OWNERPASSWORD = 10,
    PXPDF_SPROP_USERPASSWORD = 11,
    PXPDF_SPROP_INPUTFILE = 12,
};
