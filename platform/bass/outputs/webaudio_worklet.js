// The audio library's sound device in the browser: an audio worklet processor
// that plays the blocks of samples the library renders on the page's main
// thread (output_webaudio.cpp), and reports back what it has played.
//
// Messages in: {left, right} (Float32Arrays of one block, their buffers
// transferred), {flush: epoch} (drop every block still queued: the library
// starts anew where the music is due), {stop: true}. Messages out, once a
// block has been played through: {played, time, queued, underruns,
// firstSound, spare, epoch}: frames played before the render quantum that
// starts at context time `time`, frames still queued after it, render quanta
// that found the queue empty since a block came, the context time of the
// first sample that was not silence (once, else null), the played blocks'
// buffers for reuse, and the last flush's epoch; and for a flush
// {flushed: true, played, epoch, spare} (the dropped blocks' buffers).
"use strict";

class OmbrixOutput extends AudioWorkletProcessor {
  constructor() {
    super();
    this.blocks = [];
    this.offset = 0;  // frames of the first block already played
    this.queued = 0;
    this.played = 0;
    this.underruns = 0;
    this.started = false;
    this.stopped = false;
    this.soundHeard = false;
    this.epoch = 0;
    this.port.onmessage = (event) => {
      if (event.data.stop) {
        this.stopped = true;
        return;
      }
      if (event.data.flush !== undefined) {
        this.flush(event.data.flush);
        return;
      }
      this.blocks.push(event.data);
      this.queued += event.data.left.length;
      this.started = true;
    };
  }

  flush(epoch) {
    const spare = [];
    for (const block of this.blocks) spare.push(block.left.buffer, block.right.buffer);
    this.blocks = [];
    this.offset = 0;
    this.queued = 0;
    this.started = false;
    this.epoch = epoch;
    this.port.postMessage({flushed: true, played: this.played, epoch, spare}, spare);
  }

  process(inputs, outputs) {
    const left = outputs[0][0];
    const right = outputs[0][1] || left;
    const frames = left.length;
    const playedBefore = this.played;
    const spare = [];
    let firstSound = null;
    let at = 0;
    while (at < frames && this.blocks.length > 0) {
      const block = this.blocks[0];
      const take = Math.min(frames - at, block.left.length - this.offset);
      const blockLeft = block.left.subarray(this.offset, this.offset + take);
      const blockRight = block.right.subarray(this.offset, this.offset + take);
      left.set(blockLeft, at);
      right.set(blockRight, at);
      if (!this.soundHeard) {
        for (let i = 0; i < take; i++) {
          if (blockLeft[i] !== 0 || blockRight[i] !== 0) {
            this.soundHeard = true;
            firstSound = currentTime + (at + i) / sampleRate;
            break;
          }
        }
      }
      at += take;
      this.offset += take;
      if (this.offset === block.left.length) {
        this.blocks.shift();
        this.offset = 0;
        spare.push(block.left.buffer, block.right.buffer);
      }
    }
    this.played += at;
    this.queued -= at;
    if (at < frames) {
      left.fill(0, at);
      right.fill(0, at);
      if (this.started && !this.stopped) this.underruns += 1;
    }
    if (spare.length > 0 || firstSound !== null) {
      this.port.postMessage({played: playedBefore, time: currentTime, queued: this.queued + at,
                             underruns: this.underruns, firstSound, spare, epoch: this.epoch}, spare);
    }
    return !this.stopped;
  }
}

registerProcessor("ombrix-output", OmbrixOutput);
