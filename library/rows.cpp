#include "library/rows.h"

#include "library/placement.h"
#include "pictures/pictures.h"
#include "readgif/draw.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <new>

namespace {

// Rows into the scaler: RGB rows straight in; rows of indices into the GIF scaler with their
// table, whose screen of indices becomes colours afterwards. Either way a picture no larger
// than the screen stands at the top left. The rest of the screen is black around RGB rows, and
// the table's colour 0 around rows of indices, as the interactive program shows a GIF.
class ScalerSink : public pictures::RowSink {
  public:
    explicit ScalerSink(readgif::Drawing& onto) : drawing(&onto) {}

    readgif::RgbScreen colourScreen;
    readgif::Screen indexScreen;

    pictures::Size wantedSize(pictures::Size file) override {
        if (file.width <= readgif::screenWidth && file.height <= readgif::screenHeight)
            return file;
        pictures::Size fitted;
        readgif::fitScreen(file.width, file.height, 0, fitted.width, fitted.height);
        return fitted;
    }

    bool begin(const pictures::PictureInfo& info) override {
        readgif::Picture picture{};
        picture.screenWidth = picture.width = info.width;
        picture.screenHeight = picture.height = info.height;
        indexed = info.colourCount > 0;
        sourceWidth = info.width;
        sourceHeight = info.height;
        fileWidth = info.fileWidth;
        fileHeight = info.fileHeight;
        if (info.width > readgif::screenWidth || info.height > readgif::screenHeight) {
            readgif::fitScreen(info.width, info.height, 0, drawnWidth, drawnHeight);
        } else {
            drawnWidth = info.width;
            drawnHeight = info.height;
        }
        if (indexed) {
            for (int i = 0; i < 256; ++i)
                table[size_t(i)] = {info.colours[size_t(i)].red, info.colours[size_t(i)].green,
                                    info.colours[size_t(i)].blue};
            picture.colours = table.data();
            picture.colourCount = std::min(info.colourCount, 256);
            drawing->start(picture, indexScreen);
        } else {
            drawing->startRgb(picture, colourScreen);
        }
        rows = drawing->visibleRows();
        return true;
    }

    // Every row is taken, so that the reader goes on to the end of the file and finds any
    // damage there.
    bool row(int y, const uint8_t* pixels) override {
        if (y < rows && indexed)
            drawing->drawRow(y, pixels);
        else if (y < rows)
            drawing->drawRgbRow(y, pixels);
        return true;
    }

    // The screen of indices as colours: the table's inside the drawn area, its colour 0
    // outside it.
    void finish() {
        if (!indexed)
            return;
        for (size_t p = 0; p < colourScreen.size(); p += 3) {
            colourScreen[p] = table[0].Red;
            colourScreen[p + 1] = table[0].Green;
            colourScreen[p + 2] = table[0].Blue;
        }
        for (int y = 0; y < drawnHeight; ++y) {
            for (int x = 0; x < drawnWidth; ++x) {
                int p = y * readgif::screenWidth + x;
                const GifColorType& c = table[indexScreen[size_t(p)]];
                colourScreen[size_t(3 * p)] = c.Red;
                colourScreen[size_t(3 * p + 1)] = c.Green;
                colourScreen[size_t(3 * p + 2)] = c.Blue;
            }
        }
    }

    void place(const Placement& placement) {
        std::array<uint8_t, 3> background{};
        if (indexed)
            background = {table[0].Red, table[0].Green, table[0].Blue};
        placePicture(colourScreen.data(), 3, drawnWidth, drawnHeight, sourceWidth, sourceHeight, 0,
                     placement, background.data());
    }

    // The picture's size as its file gives it.
    int fileWidth = 0, fileHeight = 0;

  private:
    readgif::Drawing* drawing;
    bool indexed = false;
    int rows = 0;
    int drawnWidth = 0, drawnHeight = 0;
    int sourceWidth = 0, sourceHeight = 0;
    std::array<GifColorType, 256> table{};
};

} // namespace

LoadReport loadRows(pictures::Input& input, pictures::Format format, Conversion& conversion,
                    const Placement& placement) {
    readgif::DrawingPointer drawing = readgif::Drawing::make();
    if (drawing == nullptr)
        return {false, LoadFault::noMemory,
                asReason(pictures::faultText(pictures::Fault::noMemory))};
    std::unique_ptr<ScalerSink> sink(new (std::nothrow) ScalerSink(*drawing));
    if (sink == nullptr)
        return {false, LoadFault::noMemory,
                asReason(pictures::faultText(pictures::Fault::noMemory))};
    pictures::Fault fault = pictures::readFormat(input, format, *sink);
    if (input.failed)
        fault = pictures::Fault::cannotOpen;
    if (fault != pictures::Fault::none) {
        LoadFault why = fault == pictures::Fault::cannotOpen    ? LoadFault::cannotOpen
                        : fault == pictures::Fault::notPicture  ? LoadFault::notPicture
                        : fault == pictures::Fault::tooLarge    ? LoadFault::tooLarge
                        : fault == pictures::Fault::unsupported ? LoadFault::unsupported
                        : fault == pictures::Fault::noMemory    ? LoadFault::noMemory
                                                                : LoadFault::damaged;
        return {false, why, asReason(pictures::faultText(fault))};
    }
    conversion.width = sink->fileWidth;
    conversion.height = sink->fileHeight;
    sink->finish();
    sink->place(placement);
    std::string why;
    if (!captureColourScreen(conversion.picture, sink->colourScreen, why))
        return {false, LoadFault::contradiction, why};
    return {};
}
