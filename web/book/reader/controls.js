// The controls bar: the page indicator and the previous and next buttons,
// kept current after every turn, resize and start.

var prevButton = document.getElementById('prev');
var nextButton = document.getElementById('next');
var indicator = document.getElementById('indicator');

function label(index, landscape) {
  if (index === 0) return 'Cover';
  if (HAS_BACK && index === LAST) return 'Back cover';
  if (landscape && index + 1 <= CONTENT_PAGES) return index + '-' + (index + 1) + '/' + CONTENT_PAGES;
  return index + '/' + CONTENT_PAGES;
}

function refresh() {
  var shown = shownPages();
  indicator.textContent = label(shown.first, shown.landscape);
  prevButton.disabled = !canTurn(false);
  nextButton.disabled = !canTurn(true);
  runSteps(refreshSteps, shown);
}

whenStarted(function () {
  prevButton.addEventListener('click', turnPrev);
  nextButton.addEventListener('click', turnNext);
});
