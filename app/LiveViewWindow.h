#pragma once
// View > Live view: what goes to the transmitter, drawn from the last quarter second the sound engine rendered
// (session/ToneSession.h, renderedSignal()): its waveform and its spectrum with the peaks labelled, and
// the peaks as text for screen readers. A timer looks ten times a second while the window is shown and
// analyses only a chunk it has not seen; once the playback ends the last chunk stays, grey, and the text
// says "Nothing playing".
#include "audio/SpectrumAnalysis.h"

#include <QWidget>

#include <cstdint>
#include <vector>

class LiveViewPlot;
class QComboBox;
class QLabel;
class QTimer;
class ToneSession;

class LiveViewWindow : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kRefreshMs = 100;

    explicit LiveViewWindow(ToneSession& session, QWidget* parent = nullptr);
    ~LiveViewWindow() override;

    const SpectrumAnalysis& analysis() const { return analysis_; }
    // The spectrum's right edge, Hz.
    double spanHz() const;
    // Looks at the session's last chunk and shows it if it is new or the playback began or ended.
    void refresh();
    // How many chunks were analysed (each at most once).
    int analysedBlocks() const { return analysedBlocks_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override; // Esc closes the window

  private:
    void showPeaksText();

    ToneSession& session_;
    SpectrumAnalysis analysis_;
    LiveViewPlot* plot_ = nullptr;
    QComboBox* spanCombo_ = nullptr;
    QLabel* peaksLabel_ = nullptr;
    QTimer* refreshTimer_ = nullptr;
    std::vector<float> waveform_; // the start of the chunk analysed, as drawn: the tap's buffer moves on
    std::uint64_t shownBlock_ = 0; // the tap's count of the chunk analysed; 0: none yet
    bool shownPlaying_ = false;
    int analysedBlocks_ = 0;
};
