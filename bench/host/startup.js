// Reports when the start page has painted: two animation frames after load.
(function () {
  if (window.top !== window) return;
  window.addEventListener('load', function () {
    requestAnimationFrame(function () {
      requestAnimationFrame(function () { console.log('BENCH painted'); });
    });
  });
})();
