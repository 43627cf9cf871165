// The photosensitivity warning, shown before the settings dialog: the show
// as made flashes far beyond the safe limit, so the viewer chooses between
// watching it as made and watching it gently (the presented pictures smoothed
// in time by the emulated platform, platform/emulated/gentle_presentation.h).
// Gentle is preselected when the browser reports prefers-reduced-motion.
//
// The program waits for the choice before it opens its dialog:
// `ombrixPage.viewingChoice` resolves to true for gentle
// (platform/web/viewing_choice.cpp).
"use strict";

(() => {
  const page = window.ombrixPage;
  const element = (id) => document.getElementById(id);

  const panel = document.createElement("section");
  panel.id = "warning";
  panel.className = "panel";
  panel.setAttribute("role", "alertdialog");
  panel.setAttribute("aria-labelledby", "warning-title");
  panel.setAttribute("aria-describedby", "warning-text");
  panel.innerHTML = `
    <h1 id="warning-title">Photosensitivity warning</h1>
    <p id="warning-text">This show flashes. As made, every frame flips at random between a grey and a red
      picture and the brightness jumps with the music. Measured at 60 frames a second, that is up to 20 flashes
      of brightness and 22 red flashes in a second (11 and 14 in a typical second), where three is the safe
      limit, and up to 43 at 144 frames a second. It can trigger seizures in people with photosensitive
      epilepsy.</p>
    <p>Watched gently, every point of the picture follows the show smoothed over about half a second: the
      flicker becomes a rose tint, the brightness breathes instead of jumping, and no point is ever shown as a
      saturated red (the reddest moments look paler). Measured the same way over the whole show at 30, 60, 75
      and 144 frames a second, that is at most one flash of brightness in a second and no red flash, red
      counted the strictest way, and none with music made to flash (full-scale noise, a 4 Hz pulse of bass,
      bursts), where three are allowed. The show is otherwise the same.</p>
    <div class="warning-choices">
      <button type="button" id="watch-gently">Watch gently</button>
      <button type="button" id="watch-as-made">Watch as made (flashing)</button>
    </div>`;
  element("stage").appendChild(panel);

  let answer;
  page.viewingChoice = new Promise((resolve) => { answer = resolve; });
  page.gentle = null;  // until chosen

  // The page goes on loading behind the warning; its progress shows again after the choice.
  element("loading").hidden = true;

  function choose(gentle) {
    if (page.gentle !== null) return;
    page.gentle = gentle;
    panel.hidden = true;
    if (page.state === "loading") element("loading").hidden = false;
    answer(gentle);
  }
  element("watch-gently").addEventListener("click", () => choose(true));
  element("watch-as-made").addEventListener("click", () => choose(false));

  // Focus starts on a choice, gently (preselected in view, too, for a viewer
  // who asked for reduced motion), and Tab keeps it on the two choices.
  const gentleButton = element("watch-gently");
  if (window.matchMedia && window.matchMedia("(prefers-reduced-motion: reduce)").matches) {
    gentleButton.classList.add("preselected");
  }
  gentleButton.focus();
  panel.addEventListener("keydown", (event) => {
    if (event.key !== "Tab") return;
    event.preventDefault();
    const other = document.activeElement === gentleButton ? element("watch-as-made") : gentleButton;
    other.focus();
  });
})();
