// The program's music: where its bytes come from, and how they reach it.
//
// Sources (`sources` below), one of which feeds the program:
//   show   the show's own music file, downloaded from beside the page while
//          the program starts (the progress in a corner);
//   file   a music file of the viewer's, chosen with the file picker or
//          dropped on the page; read in the page, never sent anywhere.
// Another source is one more entry there with a `start(feed)` that hands its
// bytes to `feed.arrived` and ends with `feed.finish`.
//
// Whichever it is, the program opens it by its own music name: its bytes go
// to the audio library as a file still arriving (platform/web/music_download.cpp,
// platform/bass/arriving_file.h) and are decoded in the page by the same code
// as every other music. The program asks for them once the photosensitivity
// warning is answered: a file chosen before then plays; one chosen later
// starts the page again with it (kept for that in the browser's own storage,
// and taken out at once), so the warning and its gentle choice come first
// again.
"use strict";

(() => {
  const page = window.ombrixPage;
  const element = (id) => document.getElementById(id);
  const MUSIC_FILE = "brumlin121004-skavremix.ogg";
  // The program waits for the music's first bytes before its dialog: a
  // download that brings nothing for this long is given up.
  const MUSIC_STALLED_MS = 15000;
  const MUSIC_DONE_SHOWN_MS = 3000;
  const megabytes = (bytes) => (bytes / 1048576).toFixed(1);

  let musicCompleted = null;
  const musicComplete = new Promise((resolve) => { musicCompleted = resolve; });

  // --- the sources ------------------------------------------------------------------

  const sources = {
    show: {
      kind: "show",
      name: MUSIC_FILE,
      aborter: new AbortController(),
      stalled: null,  // why the download was given up
      async start(feed) {
        let response;
        try {
          response = await fetch(MUSIC_FILE, {signal: this.aborter.signal});
        } catch (error) {
          return feed.finish(this.stalled || `${MUSIC_FILE} could not be fetched (${error.message})`);
        }
        if (!response.ok) return feed.finish(`${MUSIC_FILE}: HTTP ${response.status} ${response.statusText}`.trim());
        const length = response.headers.get("Content-Length");
        // A compressed response announces its compressed length.
        if (length !== null && !response.headers.get("Content-Encoding")) feed.sized(Number(length));
        if (!response.body) {
          feed.arrived(new Uint8Array(await response.arrayBuffer()));
          return feed.finish(null);
        }
        const reader = response.body.getReader();
        try {
          for (;;) {
            const {done, value} = await reader.read();
            if (done) break;
            feed.arrived(value);
          }
        } catch (error) {
          return feed.finish(this.stalled || `the connection failed (${error.message})`);
        }
        if (music.total !== null && music.received < music.total) return feed.finish("the connection closed early");
        return feed.finish(null);
      },
      stop() { this.aborter.abort(); },
      // The program waits on the network: a download that brings nothing is given up.
      stall() {
        this.stalled = `no part of it came for ${MUSIC_STALLED_MS / 1000} s`;
        this.aborter.abort();
      },
    },
  };

  // The viewer's file as a source.
  function fileSource(file) {
    return {
      kind: "file",
      name: file.name,
      stopped: false,
      async start(feed) {
        feed.sized(file.size);
        try {
          const reader = file.stream().getReader();
          for (;;) {
            const {done, value} = await reader.read();
            if (done || this.stopped) break;
            feed.arrived(value);
          }
        } catch (error) {
          return feed.finish(`${file.name} could not be read (${error.message})`);
        }
        return feed.finish(null);
      },
      stop() { this.stopped = true; },
      stall() {},
    };
  }

  // --- the bytes on their way into the program -----------------------------------------

  const music = {
    source: sources.show,
    total: null,       // bytes, once known
    received: 0,
    chunks: [],        // arrived, not yet handed over
    done: false,       // all of it has arrived
    failure: null,     // why it stopped short
    delivering: false, // the program takes the bytes
    target: 0,         // where they go in the program's memory
    handedOver: 0,
    ended: false,      // the program was told that no more will come
    waiters: [],       // the program, waiting for more
    stallTimer: 0,
    started: false,    // the source was started
    // Settles once the source is known for good (a file kept for a restart read back).
    settled: Promise.resolve(),

    // A feed for `source`: what it brings counts only while it is the one in use.
    feed(source) {
      const current = () => this.source === source;
      return {
        sized: (bytes) => { if (current()) { this.total = bytes; this.showProgress(); } },
        arrived: (bytes) => { if (current()) this.arrived(bytes); },
        finish: (failure) => { if (current()) this.finish(failure); },
      };
    },

    start() {
      if (this.started) return;
      this.started = true;
      this.showProgress();
      this.source.start(this.feed(this.source));
    },

    // Another source, while the program has not taken any of the bytes yet.
    use(source) {
      if (this.delivering) return false;
      this.source.stop();
      Object.assign(this, {source, total: null, received: 0, chunks: [], done: false, failure: null});
      element("music").classList.remove("failed");
      element("music").hidden = false;
      element("notice").hidden = true;  // what it said of the source before
      if (this.started) {
        this.started = false;
        this.start();
      }
      return true;
    },

    // The program's calls (platform/web/music_download.cpp).
    startDelivery() {
      this.settled.then(() => {
        this.delivering = true;
        this.start();
        this.deliver();
      });
    },
    nextDelivery() {
      clearTimeout(this.stallTimer);
      this.stallTimer = setTimeout(() => this.source.stall(), MUSIC_STALLED_MS);
      return new Promise((resolve) => this.waiters.push(resolve));
    },

    // Hands over what has arrived, and the end once there is one.
    deliver() {
      if (!this.delivering || this.ended) return;
      const finished = this.done || this.failure !== null;
      // The size: announced, or known at the end (no file at all comes to nothing).
      if (!this.target && (this.total !== null || this.done || (this.failure !== null && this.received > 0))) {
        this.target = Module._ombrix_music_reserve(this.total ?? this.received);
        if (!this.target) {
          this.failure = this.failure || "no memory for it";
          this.chunks = [];
          page.showNotice(`The music (${megabytes(this.total ?? this.received)} MB) is too large for the page. ` +
                          "The show runs silent.");
          this.endDelivery();
          return;
        }
      }
      if (this.target) {
        for (const chunk of this.chunks) {
          const room = (this.total ?? this.received) - this.handedOver;
          const piece = chunk.length <= room ? chunk : chunk.subarray(0, room);
          Module.HEAPU8.set(piece, this.target + this.handedOver);
          this.handedOver += piece.length;
          Module._ombrix_music_add(piece.length);
        }
        this.chunks = [];
      }
      if (finished) this.endDelivery();
      this.wake();
    },
    endDelivery() {
      this.ended = true;
      Module._ombrix_music_end();
      this.wake();
    },
    wake() {
      clearTimeout(this.stallTimer);
      const waiters = this.waiters;
      this.waiters = [];
      for (const resolve of waiters) resolve();
    },

    showProgress() {
      const progress = element("music-progress");
      const status = element("music-status");
      if (this.source.kind !== "show") {
        status.textContent = `Your music: ${this.source.name}`;
        progress.hidden = true;
        return;
      }
      progress.hidden = false;
      if (this.total) {
        progress.max = this.total;
        progress.value = this.received;
        status.textContent = `Music: ${megabytes(this.received)} of ${megabytes(this.total)} MB`;
      } else {
        progress.removeAttribute("value");
        status.textContent = `Music: ${megabytes(this.received)} MB`;
      }
    },

    finish(failure) {
      if (failure) {
        this.failure = failure;
        element("music").classList.add("failed");
        element("music-status").textContent = `Music: stopped at ${megabytes(this.received)} MB`;
        page.showNotice(this.received === 0
          ? `The music could not be loaded: ${failure}. The show runs silent.`
          : `The music stopped loading after ${megabytes(this.received)}` +
            (this.total ? ` of ${megabytes(this.total)}` : "") +
            ` MB: ${failure}. The show goes on silent after the part that arrived.`);
      } else {
        this.done = true;
        this.showProgress();
        // The show's download goes out of view; the viewer's file stays named until the show runs.
        const source = this.source;
        if (source.kind === "show") {
          setTimeout(() => { if (this.source === source) element("music").hidden = true; }, MUSIC_DONE_SHOWN_MS);
        }
      }
      this.deliver();
      musicCompleted();
    },

    arrived(bytes) {
      this.chunks.push(bytes);
      this.received += bytes.length;
      this.showProgress();
      this.deliver();
    },

    // The program could not open what it was given (its line on stderr).
    refused(reason) {
      if (this.source.kind !== "file") return;
      element("music").classList.add("failed");
      page.showNotice(`Your music ${this.source.name} cannot be played: ${reason}. The show runs silent.`);
    },
  };
  page.music = music;
  page.musicComplete = musicComplete;

  // --- the viewer's own file -----------------------------------------------------------

  // A file chosen after the program took its music is kept here for the
  // page's next start, and taken out as that start reads it.
  const STORE = "ombrix-your-music";
  function openStore() {
    return new Promise((resolve, reject) => {
      const request = indexedDB.open(STORE, 1);
      request.onupgradeneeded = () => request.result.createObjectStore("files");
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }
  async function keepForRestart(file) {
    const store = await openStore();
    await new Promise((resolve, reject) => {
      const transaction = store.transaction("files", "readwrite");
      transaction.objectStore("files").put(file, "next");
      transaction.oncomplete = resolve;
      transaction.onerror = () => reject(transaction.error);
    });
    store.close();
  }
  async function takeKept() {
    const store = await openStore();
    const file = await new Promise((resolve, reject) => {
      const transaction = store.transaction("files", "readwrite");
      const files = transaction.objectStore("files");
      const read = files.get("next");
      files.delete("next");
      transaction.oncomplete = () => resolve(read.result || null);
      transaction.onerror = () => reject(transaction.error);
    });
    store.close();
    return file;
  }

  function chooseFile(file) {
    if (!file) return;
    if (music.use(fileSource(file))) {
      music.showProgress();
      return;
    }
    // The program has its music already: the page starts again with this file.
    page.showNotice(`Starting again with your music ${file.name}…`);
    keepForRestart(file).then(() => location.reload(), (error) => {
      page.showNotice(`Your music could not be kept for the next start (${error.message || error}).`);
    });
  }
  page.chooseMusicFile = chooseFile;

  for (const input of document.querySelectorAll(".music-file")) {
    input.addEventListener("change", () => {
      chooseFile(input.files[0]);
      input.value = "";
    });
  }
  window.addEventListener("dragover", (event) => {
    if (event.dataTransfer && [...event.dataTransfer.types].includes("Files")) event.preventDefault();
  });
  window.addEventListener("drop", (event) => {
    if (!event.dataTransfer || !event.dataTransfer.files.length) return;
    event.preventDefault();
    chooseFile(event.dataTransfer.files[0]);
  });

  // A file kept for this start.
  if (window.indexedDB) {
    music.settled = takeKept().then((file) => {
      if (file) music.use(fileSource(file));
    }, () => {});
  }
})();
