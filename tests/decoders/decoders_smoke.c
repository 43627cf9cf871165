/* Decodes each file given with the decoder libraries the audio library links
 * (libmpg123, libFLAC, opusfile) and prints one line per file:
 *
 *   NAME FORMAT RATE CHANNELS FRAMES ENERGY
 *
 * ENERGY is the sum of the squared samples, each in [-1, 1]. The format is
 * told by the file's first bytes. Built natively, for Windows and for the
 * page, the lines are compared to show the same decoding everywhere.
 * Exit 1 with a message on the first file that does not decode. */
#include <FLAC/stream_decoder.h>
#include <mpg123.h>
#include <opusfile.h>
#include <stdio.h>
#include <string.h>

/* Sums for one file. They must start at zero, because the decoders add to frames and energy block
   by block. */
struct totals {
    long rate;
    int channels;
    long long frames;
    double energy;
};

static int decode_mp3(const char *path, struct totals *t) {
    if (mpg123_init() != MPG123_OK) return 0;
    int error = 0;
    /* The plain C decoder, as the audio library asks for: every build has it. */
    mpg123_handle *mh = mpg123_new("generic", &error);
    if (!mh) return 0;
    /* Forced float output lets the bytes in buffer be read as samples in [-1, 1]. Gapless decoding
       drops the encoder's padding, which would otherwise count as frames. */
    int ok = mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_FORCE_FLOAT | MPG123_GAPLESS, 0) == MPG123_OK &&
             mpg123_open(mh, path) == MPG123_OK;
    int encoding = 0;
    /* The format has to be known before the loop, which divides by the channel count. */
    ok = ok && mpg123_getformat(mh, &t->rate, &t->channels, &encoding) == MPG123_OK &&
         encoding == MPG123_ENC_FLOAT_32;
    unsigned char buffer[16384];
    while (ok) {
        size_t done = 0;
        int result = mpg123_read(mh, buffer, sizeof buffer, &done);
        const float *samples = (const float *)buffer;
        /* Summed before result is looked at, because the read that returns MPG123_DONE may still
           deliver bytes. */
        for (size_t i = 0; i < done / sizeof(float); i++) t->energy += (double)samples[i] * samples[i];
        t->frames += (long long)(done / sizeof(float) / (size_t)t->channels);
        if (result == MPG123_DONE) break;
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT) ok = 0;
    }
    /* Also reached when the set-up failed, since ok then skips the loop; deleting the handle
       closes the file too. */
    mpg123_delete(mh);
    return ok;
}

/* libFLAC calls this for every decoded frame while decode_flac runs, with one sample array per
   channel and the totals handed through as data. */
static FLAC__StreamDecoderWriteStatus flac_write(const FLAC__StreamDecoder *decoder, const FLAC__Frame *frame,
                                                 const FLAC__int32 *const buffer[], void *data) {
    (void)decoder;
    struct totals *t = data;
    /* Full scale for the frame's sample size: 16 bits give 1/32768, so -32768 becomes -1.0. */
    double scale = 1.0 / (double)(1u << (frame->header.bits_per_sample - 1));
    t->rate = (long)frame->header.sample_rate;
    t->channels = (int)frame->header.channels;
    for (unsigned c = 0; c < frame->header.channels; c++)
        for (unsigned i = 0; i < frame->header.blocksize; i++) {
            double s = buffer[c][i] * scale;
            t->energy += s * s;
        }
    /* blocksize counts samples per channel, so it is not multiplied by the channels. */
    t->frames += frame->header.blocksize;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

static void flac_error(const FLAC__StreamDecoder *decoder, FLAC__StreamDecoderErrorStatus status, void *data) {
    (void)decoder;
    (void)data;
    fprintf(stderr, "decoders_smoke: FLAC: %s\n", FLAC__StreamDecoderErrorStatusString[status]);
}

static int decode_flac(const char *path, struct totals *t) {
    FLAC__StreamDecoder *decoder = FLAC__stream_decoder_new();
    if (!decoder) return 0;
    /* The chain stops at the first failure. The state is checked last, so a decoder that halted
       anywhere but at the end of the stream counts as failed. */
    int ok = FLAC__stream_decoder_init_file(decoder, path, flac_write, NULL, flac_error, t) ==
                 FLAC__STREAM_DECODER_INIT_STATUS_OK &&
             FLAC__stream_decoder_process_until_end_of_stream(decoder) &&
             FLAC__stream_decoder_get_state(decoder) == FLAC__STREAM_DECODER_END_OF_STREAM;
    FLAC__stream_decoder_delete(decoder);
    return ok;
}

static int decode_opus(const char *path, struct totals *t) {
    int error = 0;
    OggOpusFile *file = op_open_file(path, &error);
    if (!file) return 0;
    /* opusfile decodes to 48 kHz whatever rate the sound had before encoding. */
    t->rate = 48000;
    t->channels = op_channel_count(file, -1);
    /* 5760 frames are 120 ms at 48 kHz, the longest Opus packet, times two channels. */
    float samples[5760 * 2];
    /* The stereo read converts other layouts to two channels; refusing them keeps the printed
       numbers those of the file itself. */
    int ok = t->channels == 2;
    while (ok) {
        int frames = op_read_float_stereo(file, samples, 5760 * 2);
        if (frames < 0) ok = 0;
        /* Zero is the end of the file and leaves ok set; a negative code has just cleared it. */
        if (frames <= 0) break;
        for (int i = 0; i < frames * 2; i++) t->energy += (double)samples[i] * samples[i];
        t->frames += frames;
    }
    op_free(file);
    return ok;
}

int main(int argc, char **argv) {
    if (argc < 2 || strcmp(argv[1], "--help") == 0) {
        printf("Usage: decoders_smoke FILE...\n"
               "Decodes MP3, FLAC and Ogg Opus files and prints NAME FORMAT RATE CHANNELS FRAMES ENERGY.\n");
        /* A call without files exits with 1, a call for --help with 0. */
        return argc < 2;
    }
    for (int i = 1; i < argc; i++) {
        unsigned char head[4] = {0};
        FILE *f = fopen(argv[i], "rb");
        if (!f) {
            fprintf(stderr, "decoders_smoke: cannot open %s\n", argv[i]);
            return 1;
        }
        size_t got = fread(head, 1, sizeof head, f);
        fclose(f);
        struct totals t = {0, 0, 0, 0.0};
        const char *format;
        int ok;
        if (got == 4 && memcmp(head, "fLaC", 4) == 0) {
            format = "flac";
            ok = decode_flac(argv[i], &t);
        } else if (got == 4 && memcmp(head, "OggS", 4) == 0) {
            format = "opus";
            ok = decode_opus(argv[i], &t);
        } else {
            /* An MP3 file may open with a tag or directly with a frame, so there is no one mark to
               look for. Whatever is neither FLAC nor Ogg, files under four bytes included, is left
               to the MP3 decoder to accept or refuse. */
            format = "mp3";
            ok = decode_mp3(argv[i], &t);
        }
        if (!ok) {
            fprintf(stderr, "decoders_smoke: %s does not decode as %s\n", argv[i], format);
            return 1;
        }
        /* Directories are cut off, so lines from runs in different places can be compared. */
        const char *name = strrchr(argv[i], '/');
        printf("%s %s %ld %d %lld %.9g\n", name ? name + 1 : argv[i], format, t.rate, t.channels, t.frames,
               t.energy);
    }
    return 0;
}
