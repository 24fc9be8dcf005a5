#pragma once
// SVG files drawn by a module loaded with the first SVG picture
// (ProgramModule.h), so that Qt Svg stays out of the program's start. The
// module links Qt only.

#include <QRectF>
#include <QSize>
#include <QString>

#include <memory>

class QPainter;

// One SVG file, parsed once and drawn at any size. Used by one thread at a time.
class SvgDrawing {
public:
    virtual ~SvgDrawing() = default;
    virtual bool isValid() const = 0;
    virtual QSize defaultSize() const = 0;
    virtual void render(QPainter* painter, const QRectF& bounds) = 0;
};

class SvgBackend {
public:
    virtual ~SvgBackend() = default;
    // The file (a path or a resource) parsed; invalid when it cannot be.
    virtual std::unique_ptr<SvgDrawing> load(const QString& file) = 0;
};

namespace SvgModule {
// The file parsed by the module, which is loaded at the first call; null when
// the module cannot be loaded (the reason is logged): pictures then come from
// their other art, as for a picture without an SVG.
std::unique_ptr<SvgDrawing> load(const QString& file);
// Tests: load() uses b until restore() (null: as if the module were missing).
void replaceForTesting(SvgBackend* b);
void restore();
} // namespace SvgModule

// The module's one entry point.
using SvgBackendEntry = SvgBackend* (*)();
inline constexpr const char* kSvgBackendEntry = "vq_svg_backend";
