/*
 * Turns one sound stream of a container into 16-bit interleaved samples on demand. Read serves
 * samples from a pending buffer and calls Decode when it is empty; Decode moves packets from the
 * demuxer through the decoder, and Resample refills the buffer. Open has to succeed before there
 * is anything to read. SetOutput and Seek both rebuild the resampler, which throws away pending
 * samples, and the two flags for the end of the file and the flushed resampler keep the tail of
 * the sound from being lost or given twice.
 */
#include "host/av/sound_reader.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace host::av {

// The resampler is the one raw handle here; swr_free accepts a null one, so a reader that was
// never opened can be destroyed too.
SoundReader::~SoundReader() {
    swr_free(&swr_);
}

bool SoundReader::Open(const std::shared_ptr<Source>& source, Container container, int stream, bool cdTrack,
                       int32_t rate, int32_t channels, int64_t maxPacketBytes, std::string* error) {
    maxPacketBytes_ = maxPacketBytes;
    demuxer_ = OpenDemuxer(source, container, error);
    if (!demuxer_) {
        return false;
    }
    // A negative index asks for the first audio stream. If there is none it stays negative and the
    // next check reports it; that check tests the sign before the unsigned cast.
    if (stream < 0) {
        for (unsigned i = 0; i < demuxer_->nb_streams; ++i) {
            if (demuxer_->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
                stream = int(i);
                break;
            }
        }
    }
    if (stream < 0 || unsigned(stream) >= demuxer_->nb_streams) {
        *error = "the file has no sound";
        return false;
    }
    stream_ = stream;
    const AVCodecParameters* p = demuxer_->streams[stream]->codecpar;
    // A caller may name a stream of another kind, so the type is checked here too. Codec, rate and
    // channel count are limited before a decoder is opened for them.
    if (p->codec_type != AVMEDIA_TYPE_AUDIO || !SoundCodecAllowed(p->codec_id, cdTrack) ||
        p->sample_rate < 1000 || p->sample_rate > 192000 || p->ch_layout.nb_channels < 1 ||
        p->ch_layout.nb_channels > 8) {
        *error = std::string("unsupported sound ") + avcodec_get_name(p->codec_id);
        return false;
    }
    // The demuxer can then skip the packets of the other streams instead of handing them all to
    // Decode.
    for (unsigned i = 0; i < demuxer_->nb_streams; ++i) {
        demuxer_->streams[i]->discard = int(i) == stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    decoder_ = OpenDecoder(p, error);
    frame_.reset(av_frame_alloc());
    packet_.reset(av_packet_alloc());
    if (!decoder_ || !frame_ || !packet_) {
        // A failed allocation leaves no message of its own, unlike a decoder that was refused.
        if (error->empty()) {
            *error = "out of memory";
        }
        return false;
    }
    // An unknown start is marked by a huge negative number, which would ruin the timestamps Seek
    // adds it to, so it counts as 0.
    const int64_t start = demuxer_->streams[stream]->start_time;
    start_ = start == AV_NOPTS_VALUE ? 0 : start;
    // This needs the open decoder, hence its place at the end. With channels 0, a mono stream
    // stays mono and a 6-channel one is mixed down to 2.
    if (!SetOutput(rate > 0 ? rate : p->sample_rate,
                   channels > 0 ? channels : std::min(2, p->ch_layout.nb_channels))) {
        *error = "cannot convert the sound";
        return false;
    }
    return true;
}

// A refused rate or channel count leaves the earlier output in force. An accepted one drops
// samples already decoded but not yet read, while the place in the file stays.
bool SoundReader::SetOutput(int32_t rate, int32_t channels) {
    if (!decoder_ || rate < 1000 || rate > 192000 || channels < 1 || channels > 2) {
        return false;
    }
    outRate_ = rate;
    outChannels_ = channels;
    return ResetResampler();
}

int32_t SoundReader::StreamRate() const {
    return decoder_ ? decoder_->sample_rate : 0;
}

int64_t SoundReader::DurationMs() const {
    if (!demuxer_) {
        return 0;
    }
    const AVStream* s = demuxer_->streams[stream_];
    // The stream's duration is in its own time base: 441000 units of 1/44100 s make 10000 ms. The
    // container's duration, used otherwise, is in microseconds.
    if (s->duration > 0 && s->time_base.den > 0) {
        return av_rescale_q(s->duration, s->time_base, AVRational{1, 1000});
    }
    return demuxer_->duration > 0 ? demuxer_->duration / 1000 : 0;
}

// Starts with no samples held over from the old place or format. flushed_ is cleared because the
// new resampler has a tail of its own to give at the end.
bool SoundReader::ResetResampler() {
    swr_free(&swr_);
    pending_.clear();
    pendingAt_ = 0;
    flushed_ = false;
    AVChannelLayout in;
    if (decoder_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || decoder_->ch_layout.nb_channels == 0) {
        av_channel_layout_default(&in, std::max(1, decoder_->ch_layout.nb_channels));
    } else if (av_channel_layout_copy(&in, &decoder_->ch_layout) < 0) {
        return false;
    }
    AVChannelLayout out;
    av_channel_layout_default(&out, outChannels_);
    const int made = swr_alloc_set_opts2(&swr_, &out, AV_SAMPLE_FMT_S16, outRate_, &in, decoder_->sample_fmt,
                                         decoder_->sample_rate, 0, nullptr);
    // The resampler keeps its own copies of the layouts, so these can be released before it is
    // initialised.
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    return made >= 0 && swr_init(swr_) >= 0;
}

// Counts in frames, so out needs room for frames times the channel count. A short count means that
// the sound ended or decoding failed; what was copied before that still counts.
size_t SoundReader::Read(int16_t* out, size_t frames) {
    size_t done = 0;
    while (done < frames && swr_) {
        // pendingAt_ is in frames while pending_ holds samples. With 2304 stereo samples there are
        // 1152 frames; a read of 500 leaves 652 for the next call.
        const size_t ready = pending_.size() / size_t(outChannels_) - pendingAt_;
        if (ready > 0) {
            const size_t n = std::min(ready, frames - done);
            std::memcpy(out + done * size_t(outChannels_),
                        pending_.data() + pendingAt_ * size_t(outChannels_),
                        n * size_t(outChannels_) * sizeof(int16_t));
            pendingAt_ += n;
            done += n;
            continue;
        }
        if (!Decode()) {
            break;
        }
    }
    return done;
}

bool SoundReader::Seek(int64_t ms) {
    if (!demuxer_) {
        return false;
    }
    const AVStream* s = demuxer_->streams[stream_];
    // Streams need not start at timestamp 0, so their start is added. With a time base of 1/44100,
    // 1500 ms is 66150 units past it. The backward flag lands at or before that point.
    const int64_t ts = start_ + av_rescale_q(std::max<int64_t>(0, ms), AVRational{1, 1000}, s->time_base);
    const bool ok = av_seek_frame(demuxer_.get(), stream_, ts, AVSEEK_FLAG_BACKWARD) >= 0;
    // A decoder drained at the end of the file would go on reporting the end without this. It and
    // the resampler are reset even when the seek itself fails.
    avcodec_flush_buffers(decoder_.get());
    ended_ = false;
    return ResetResampler() && ok;
}

// Decodes the next piece into the pending samples; false at the end.
bool SoundReader::Decode() {
    pending_.clear();
    pendingAt_ = 0;
    // A damaged file may hold packets that give no sound: the work per call stays bounded.
    for (int budget = 256; budget > 0; --budget) {
        // Frames are taken before new packets are sent, because one packet may give several and
        // the decoder must be emptied before it surely accepts more.
        int result = avcodec_receive_frame(decoder_.get(), frame_.get());
        if (result >= 0) {
            if (frame_->sample_rate != decoder_->sample_rate || frame_->format != decoder_->sample_fmt ||
                frame_->ch_layout.nb_channels != decoder_->ch_layout.nb_channels) {
                continue; // a stream that changes its format half way: the odd pieces are dropped
            }
            if (!Resample(frame_->extended_data, frame_->nb_samples)) {
                return false;
            }
            // The resampler may keep a short piece to itself and give nothing yet, so the loop
            // goes on.
            if (!pending_.empty()) {
                return true;
            }
            continue;
        }
        if (result == AVERROR_EOF) {
            // The decoder is empty, but the resampler may still hold a tail. It is flushed once;
            // the next call finds flushed_ set and ends.
            if (flushed_) {
                return false;
            }
            flushed_ = true;
            return Resample(nullptr, 0) && !pending_.empty();
        }
        if (result != AVERROR(EAGAIN)) {
            return false;
        }
        if (ended_) {
            return false;
        }
        result = av_read_frame(demuxer_.get(), packet_.get());
        // A read error counts as the end of the file. The null packet makes the decoder give up
        // the frames it still holds, which the following rounds collect.
        if (result < 0) {
            ended_ = true;
            avcodec_send_packet(decoder_.get(), nullptr);
            continue;
        }
        if (packet_->stream_index == stream_ && packet_->size <= maxPacketBytes_) {
            avcodec_send_packet(decoder_.get(), packet_.get());
        }
        // Runs for skipped packets too, since av_read_frame hands over a new reference each time.
        av_packet_unref(packet_.get());
    }
    // With the budget spent, Read returns what it has, though a later call may go on from here.
    return false;
}

bool SoundReader::Resample(uint8_t** data, int samples) {
    // An upper bound that includes samples still held inside the resampler. The cap, 4194304
    // frames, limits the buffer that one piece of input can ask for.
    const int room = swr_get_out_samples(swr_, samples);
    if (room < 0 || room > (1 << 22)) {
        return false;
    }
    pending_.resize(size_t(room) * size_t(outChannels_));
    // Interleaved output uses a single plane whatever the channel count.
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(pending_.data())};
    const int made = swr_convert(swr_, out, room, const_cast<const uint8_t**>(data), samples);
    if (made < 0) {
        pending_.clear();
        return false;
    }
    // Trimmed to what was really made: 2048 stereo frames in a room of 2100 leave 4096 samples.
    pending_.resize(size_t(made) * size_t(outChannels_));
    return true;
}

} // namespace host::av
