/*
 * Polls the session's rendered signal and shows it as a waveform, a spectrum and a line of peak
 * text. Each refresh compares the tap's block count and the playing state with those last shown; a
 * new block is analysed and its start copied, and either change rewrites the text and repaints the
 * plot. The timer that drives this is started by showing the window and stopped by hiding it.
 */
#include "app/LiveViewWindow.h"

#include "app/SignalPainting.h"
#include "session/ToneSession.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The spans the spectrum can show: CTCSS tones, the voice band (DTMF, five-tone calls, bursts), everything.
struct Span {
    const char* text;
    double hz;
};
// The combo box is filled in this order, so its index is also the index here. The macro only marks
// the texts for translation; tr() looks them up when the window is built.
constexpr Span kSpans[] = {{QT_TRANSLATE_NOOP("LiveViewWindow", "0–500 Hz"), 500.0},
                           {QT_TRANSLATE_NOOP("LiveViewWindow", "0–4 kHz"), 4000.0},
                           {QT_TRANSLATE_NOOP("LiveViewWindow", "0–22 kHz"), 22050.0}};
constexpr int kDefaultSpan = 1;

} // namespace

// The drawing area: paints the picture the window hands it.
class LiveViewPlot : public QWidget {
  public:
    explicit LiveViewPlot(QWidget* parent) : QWidget(parent) {
        setMinimumSize(360, 280);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    // Written directly by the window, which must call update() afterwards for a change to be
    // painted.
    SignalPicture picture;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintSignalPicture(painter, rect(), picture);
    }
};

LiveViewWindow::LiveViewWindow(ToneSession& session, QWidget* parent)
    : QWidget(parent, Qt::Window), session_(session), analysis_(session.renderedSignal().sampleRate()) {
    setObjectName(QStringLiteral("liveViewWindow"));
    setWindowTitle(tr("Live view"));
    setAccessibleName(tr("Live view"));
    setAccessibleDescription(tr("The waveform and the spectrum of the signal sent to the transmitter"));
    resize(760, 560);
    setAttribute(Qt::WA_QuitOnClose, false); // left open, it does not keep the program running

    auto* spanLabel = new QLabel(tr("Spectrum &span:"), this);
    spanCombo_ = new QComboBox(this);
    spanCombo_->setObjectName(QStringLiteral("liveViewSpan"));
    spanCombo_->setAccessibleName(tr("Spectrum span"));
    for (const Span& span : kSpans) spanCombo_->addItem(tr(span.text));
    spanCombo_->setCurrentIndex(kDefaultSpan);
    spanLabel->setBuddy(spanCombo_);

    plot_ = new LiveViewPlot(this);
    plot_->setObjectName(QStringLiteral("liveViewPlot"));
    plot_->setAccessibleName(tr("Waveform and spectrum"));
    plot_->picture.sampleRate = session.renderedSignal().sampleRate();
    plot_->picture.spanHz = spanHz();
    // The reserved capacity is also the limit on what refresh copies, so the buffer never
    // reallocates. A fractional count rounds up: 551.25 samples would reserve at least 552.
    waveform_.reserve(static_cast<std::size_t>(std::ceil(kWaveformMs / 1000.0 * plot_->picture.sampleRate)));

    peaksLabel_ = new QLabel(this);
    peaksLabel_->setObjectName(QStringLiteral("liveViewPeaks"));
    peaksLabel_->setAccessibleName(tr("Peaks"));
    peaksLabel_->setWordWrap(true);
    peaksLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    auto* top = new QHBoxLayout;
    top->addWidget(spanLabel);
    top->addWidget(spanCombo_);
    top->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(plot_, 1);
    layout->addWidget(peaksLabel_);

    // Connected after the default is selected and the plot exists, so the handler never meets a
    // null plot_.
    connect(spanCombo_, &QComboBox::currentIndexChanged, this, [this] {
        plot_->picture.spanHz = spanHz();
        plot_->update();
    });

    refreshTimer_ = new QTimer(this);
    refreshTimer_->setInterval(kRefreshMs);
    connect(refreshTimer_, &QTimer::timeout, this, &LiveViewWindow::refresh);
    // The first refresh returns early if nothing has been rendered or is playing, so the label
    // needs its text now.
    showPeaksText();
}

LiveViewWindow::~LiveViewWindow() = default;

double LiveViewWindow::spanHz() const {
    const int index = spanCombo_->currentIndex();
    // The index is -1 when nothing is selected; the default entry, 4000 Hz, then stands in.
    return kSpans[index >= 0 ? index : kDefaultSpan].hz;
}

void LiveViewWindow::refresh() {
    const RenderedSignalTap& tap = session_.renderedSignal();
    const bool playing = session_.playing();
    // Only a difference counts: if the count goes from 7 to 10 between two ticks, one analysis
    // runs and shownBlock_ becomes 10.
    const bool newBlock = tap.blockCount() != shownBlock_;
    if (!newBlock && playing == shownPlaying_) return;
    if (newBlock) {
        const std::span<const float> block = tap.samples();
        analysis_.analyse(block);
        shownBlock_ = tap.blockCount();
        ++analysedBlocks_;
        waveform_.assign(block.begin(), block.begin() + std::min(block.size(), waveform_.capacity()));
        plot_->picture.samples = waveform_;
        plot_->picture.analysis = &analysis_;
    }
    shownPlaying_ = playing;
    // Set outside the block above, so the end of playback changes the picture's state while its
    // last samples stay.
    plot_->picture.current = playing;
    // Reads shownPlaying_ and the analysis, so both must be up to date by here.
    showPeaksText();
    plot_->update();
}

void LiveViewWindow::showPeaksText() {
    QString text;
    if (!shownPlaying_) {
        text = tr("Nothing playing");
    } else {
        QStringList peaks;
        for (const SpectralPeak& peak : analysis_.peaks()) peaks << peakText(peak);
        text = peaks.isEmpty() ? tr("No peaks above %1 dBFS").arg(signedNumber(analysis_.floorDb(), 0))
                               : tr("Peaks: %1").arg(peaks.join(QStringLiteral(", ")));
    }
    peaksLabel_->setText(text);
    // A screen reader reads the peaks as the label's name, and hears when they change.
    peaksLabel_->setAccessibleName(text);
}

void LiveViewWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Brings the window up to date at once instead of one timer interval later.
    refresh();
    refreshTimer_->start();
}

void LiveViewWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Closing hides the window, and hideEvent then stops the timer.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LiveViewWindow::hideEvent(QHideEvent* event) {
    refreshTimer_->stop();
    QWidget::hideEvent(event);
}
