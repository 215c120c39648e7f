/*
 * Draws one SignalPicture into a rectangle: the area is split into two plots, and the waveform and
 * then the spectrum are painted with one shared set of colours. Each plot draws its title, grid
 * and frame before it looks for data, so an empty picture still shows its axes. Levels are clamped
 * to the vertical scale before they become pixels, which keeps the traces inside the frame.
 * Nothing is kept between calls: the painter's state is saved at the start and restored at the
 * end, so the helpers may change pen, brush and antialiasing freely.
 */
#include "app/SignalPainting.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kLeftMargin = 48;   // the level labels
constexpr int kRightMargin = 12;
constexpr int kAxisHeight = 18;   // the time and frequency labels under each plot
constexpr int kTitleHeight = 16;  // each plot's title above it
constexpr int kGap = 6;

// The trace and peak colours have no default here and are invalid until coloursFor() fills them
// in.
struct Colours {
    QColor background{Qt::white};
    QColor frame{0x80, 0x80, 0x80};
    QColor grid{0xdd, 0xdd, 0xdd};
    QColor text{0x30, 0x30, 0x30};
    QColor trace;
    QColor peak;
};

Colours coloursFor(bool current) {
    Colours c;
    c.trace = current ? QColor(0x10, 0x40, 0xa0) : QColor(0xa0, 0xa0, 0xa0);
    c.peak = current ? QColor(0xc0, 0x20, 0x20) : QColor(0x90, 0x90, 0x90);
    return c;
}

// A grid step of 1, 2 or 5 times a power of ten giving about `wanted` divisions of `range`.
double niceStep(double range, int wanted) {
    // `range` must be above zero, since a step of zero would keep the caller's tick loop from
    // ending. For 4000 and 8 divisions, raw is 500 and power 100, so the 5 is the first factor to
    // reach it and the step is 500.
    const double raw = range / wanted;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0})
        if (m * power >= raw) return m * power;
    // Reached when raw is more than five times the power: 5000 in 8 divisions gives 625, so the
    // step becomes 1000.
    return 10.0 * power;
}

// Only the traces are antialiased: the grid lies on whole pixels, and smoothing it costs more than the rest.
void drawSmooth(QPainter& p, const QPolygonF& trace) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.drawPolyline(trace);
    p.setRenderHint(QPainter::Antialiasing, false);
}

// A vertical grid line at `x` and its label under the plot; the last label, which carries the unit, ends at the
// plot's edge.
void drawXTick(QPainter& p, const QRect& plot, int x, const QString& label, bool last, const Colours& c) {
    p.setPen(c.grid);
    p.drawLine(x, plot.top(), x, plot.bottom());
    p.setPen(c.text);
    if (last)
        p.drawText(QRect(x - 100, plot.bottom() + 2, 100, kAxisHeight - 2), Qt::AlignRight | Qt::AlignTop, label);
    else
        p.drawText(QRect(x - 40, plot.bottom() + 2, 80, kAxisHeight - 2), Qt::AlignHCenter | Qt::AlignTop, label);
}

void drawTitle(QPainter& p, const QRect& plot, const QString& title, const Colours& c) {
    p.setPen(c.text);
    p.drawText(QRect(plot.left(), plot.top() - kTitleHeight, plot.width(), kTitleHeight),
               Qt::AlignLeft | Qt::AlignVCenter, title);
}

void paintWaveform(QPainter& p, const QRect& plot, const SignalPicture& picture, const Colours& c) {
    drawTitle(p, plot, QCoreApplication::translate("LiveViewWindow", "Waveform"), c);
    const QFontMetrics metrics = p.fontMetrics();
    // Levels: full scale at the edges, half scale between.
    for (double level : {1.0, 0.5, 0.0, -0.5, -1.0}) {
        // Level 1.0 falls on the top edge and -1.0 on top + height. That is one pixel below
        // QRect::bottom(), and it is where drawRect strokes the lower side of the frame.
        const int y = plot.top() + static_cast<int>(std::lround((1.0 - level) / 2.0 * plot.height()));
        p.setPen(c.grid);
        p.drawLine(plot.left(), y, plot.right(), y);
        p.setPen(c.text);
        p.drawText(QRect(0, y - metrics.height() / 2, kLeftMargin - 4, metrics.height()), Qt::AlignRight | Qt::AlignVCenter,
                   signedNumber(level, 1));
    }
    // Time: every 5 ms from the block's start.
    for (int ms = 0; ms <= static_cast<int>(kWaveformMs); ms += 5) {
        const int x = plot.left() + static_cast<int>(std::lround(ms / kWaveformMs * plot.width()));
        // This holds for one tick only because kWaveformMs is a multiple of the 5 ms step.
        const bool last = ms == static_cast<int>(kWaveformMs);
        drawXTick(p, plot, x, last ? QStringLiteral("%1 ms").arg(ms) : QString::number(ms), last, c);
    }
    p.setPen(c.frame);
    p.drawRect(plot);
    if (picture.samples.empty() || picture.sampleRate <= 0) return;

    // At 48000 samples a second the 30 ms are 1440 frames; a shorter block supplies only what it
    // has.
    const int frames = std::min<int>(static_cast<int>(picture.samples.size()),
                                     static_cast<int>(std::lround(kWaveformMs / 1000.0 * picture.sampleRate)));
    // Derived from the full time axis and not from `frames`, so a short block ends early instead
    // of being stretched. A plot 720 pixels wide at 48000 samples a second gives 0.5 pixel a
    // frame.
    const double xPerFrame = plot.width() * 1000.0 / (kWaveformMs * picture.sampleRate);
    QPolygonF trace;
    trace.reserve(frames);
    for (int n = 0; n < frames; ++n) {
        const double level = std::clamp<double>(picture.samples[n], -1.0, 1.0);
        trace << QPointF(plot.left() + n * xPerFrame, plot.top() + (1.0 - level) / 2.0 * plot.height());
    }
    p.setPen(QPen(c.trace, 1.0));
    drawSmooth(p, trace);
}

void paintSpectrum(QPainter& p, const QRect& plot, const SignalPicture& picture, const Colours& c) {
    const QFontMetrics metrics = p.fontMetrics();
    const double spanHz = picture.spanHz;
    auto xOf = [&](double hz) { return plot.left() + hz / spanHz * plot.width(); };
    auto yOf = [&](double db) {
        // A level outside the scale is pinned to the nearest edge. In a plot 200 pixels high, -20
        // dB lies 40 pixels below the top.
        const double clamped = std::clamp(db, kSpectrumBottomDb, kSpectrumTopDb);
        return plot.top() + (kSpectrumTopDb - clamped) / (kSpectrumTopDb - kSpectrumBottomDb) * plot.height();
    };
    drawTitle(p, plot, QCoreApplication::translate("LiveViewWindow", "Spectrum (dBFS)"), c);
    for (double db = kSpectrumTopDb; db >= kSpectrumBottomDb; db -= 20.0) {
        const int y = static_cast<int>(std::lround(yOf(db)));
        p.setPen(c.grid);
        p.drawLine(plot.left(), y, plot.right(), y);
        p.setPen(c.text);
        p.drawText(QRect(0, y - metrics.height() / 2, kLeftMargin - 4, metrics.height()), Qt::AlignRight | Qt::AlignVCenter,
                   signedNumber(db, 0));
    }
    const double step = niceStep(spanHz, 8);
    // The small allowance keeps rounding in the repeated addition from dropping a tick that falls
    // exactly on the span. A span of 4000 gives ticks from 0 to 4000 in steps of 500.
    for (double hz = 0.0; hz <= spanHz + 1e-9; hz += step) {
        const int x = static_cast<int>(std::lround(xOf(hz)));
        const bool last = hz + step > spanHz + 1e-9;
        drawXTick(p, plot, x, last ? QStringLiteral("%1 Hz").arg(hz) : QString::number(hz), last, c);
    }
    p.setPen(c.frame);
    p.drawRect(plot);
    const SpectrumAnalysis* analysis = picture.analysis;
    if (!analysis) return;

    // The floor under which nothing counts as a peak.
    p.setPen(QPen(c.grid.darker(130), 1, Qt::DashLine));
    const int floorY = static_cast<int>(std::lround(yOf(analysis->floorDb())));
    p.drawLine(plot.left(), floorY, plot.right(), floorY);

    // One point per bin, or per pixel column (its highest bin) where bins are closer than a pixel.
    const std::span<const float> db = analysis->magnitudesDb();
    // Limited both by the bins there are and by the right edge. With no bins it is -1, and the
    // loop below does not run.
    const int lastBin = std::min<int>(static_cast<int>(db.size()) - 1, static_cast<int>(spanHz / analysis->binHz()));
    QPolygonF trace;
    trace.reserve(std::min(lastBin + 1, plot.width() + 1));
    int column = -1;
    for (int k = 0; k <= lastBin; ++k) {
        const double x = xOf(k * analysis->binHz());
        const double y = yOf(db[k]);
        // Bins come in rising frequency, so those sharing a pixel column follow one another and
        // comparing with the previous column is enough.
        const int thisColumn = static_cast<int>(x);
        if (thisColumn == column && !trace.isEmpty()) {
            // y grows downwards, so the smaller y is the higher level. The point keeps the x of
            // the column's first bin.
            trace.last().setY(std::min(trace.last().y(), y));
        } else {
            trace << QPointF(x, y);
            column = thisColumn;
        }
    }
    p.setPen(QPen(c.trace, 1.0));
    drawSmooth(p, trace);

    // Peaks: a dot and a label above it, moved up where it would cover the one before.
    std::vector<QRect> placed;
    p.setPen(c.peak);
    for (const SpectralPeak& peak : analysis->peaks()) {
        // Skipped, not clamped: xOf does not limit its result, so the dot would land right of the
        // plot.
        if (peak.frequencyHz > spanHz) continue;
        const QPointF at(xOf(peak.frequencyHz), yOf(peak.levelDb));
        p.setBrush(c.peak);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.drawEllipse(at, 2.5, 2.5);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setBrush(Qt::NoBrush);
        const QString text = peakText(peak);
        QRect box = metrics.boundingRect(text).adjusted(-2, 0, 2, 0);
        box.moveCenter(QPoint(static_cast<int>(at.x()), static_cast<int>(at.y()) - metrics.height()));
        box.moveLeft(std::clamp(box.left(), plot.left() + 1, plot.right() - box.width()));
        // Repeats until a whole pass moves nothing, because a box lifted clear of one label can
        // land on another already checked. It ends because a box only moves up and so cannot meet
        // again a label it has cleared.
        for (bool moved = true; moved;) {
            moved = false;
            for (const QRect& other : placed)
                if (box.intersects(other)) {
                    box.moveBottom(other.top() - 1);
                    moved = true;
                }
        }
        if (box.top() <= plot.top()) { // no room above: beside the dot
            box.moveCenter(QPoint(static_cast<int>(at.x()) + 6 + box.width() / 2, static_cast<int>(at.y()) + 1));
            // If the label would reach the right side of the frame, it goes to the left of the dot
            // instead.
            if (box.right() >= plot.right()) box.moveRight(static_cast<int>(at.x()) - 6);
            box.moveTop(std::max(box.top(), plot.top() + 1));
        }
        // Stored at its final position, so the labels of later peaks avoid where it really is.
        // Earlier peaks thus keep the better places.
        placed.push_back(box);
        p.drawText(box, Qt::AlignCenter, text);
    }
}

} // namespace

QString signedNumber(double value, int decimals) {
    // Rounded before the sign is looked at: -0.04 with one decimal becomes negative zero, which is
    // not below 0.0, and so is written without a sign.
    const double rounded = std::round(value * std::pow(10.0, decimals)) / std::pow(10.0, decimals);
    const QString digits = QString::number(std::abs(rounded), 'f', decimals);
    return rounded < 0.0 ? QStringLiteral("\u2212") + digits : digits;
}

QString peakText(const SpectralPeak& peak) {
    return QStringLiteral("%1 Hz %2 dB").arg(QString::number(peak.frequencyHz, 'f', 1), signedNumber(peak.levelDb, 1));
}

void paintSignalPicture(QPainter& painter, const QRect& area, const SignalPicture& picture) {
    const Colours colours = coloursFor(picture.current);
    painter.save();
    painter.fillRect(area, colours.background);
    // The waveform takes two fifths of the height, the spectrum the rest.
    const int inner = area.height() - 2 * (kTitleHeight + kAxisHeight) - 2 * kGap;
    // The lower limit of 10 keeps the plot's size positive in a very small area, where the drawing
    // may then reach past the area.
    const int waveHeight = std::max(10, inner * 2 / 5);
    const int spectrumHeight = std::max(10, inner - waveHeight);
    const int width = std::max(10, area.width() - kLeftMargin - kRightMargin);
    const QRect wave(area.left() + kLeftMargin, area.top() + kGap + kTitleHeight, width, waveHeight);
    const QRect spectrum(wave.left(), wave.bottom() + kAxisHeight + kTitleHeight + kGap, width, spectrumHeight);
    paintWaveform(painter, wave, picture, colours);
    paintSpectrum(painter, spectrum, picture, colours);
    painter.restore();
}
