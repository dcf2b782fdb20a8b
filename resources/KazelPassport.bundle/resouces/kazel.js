// Script the account library's web login screen runs in its login page once the page has
// loaded. The page's back links are bound to backBtnClick, which leaves the page through the
// callback scheme without a result: the screen closes.
function backBtnClick() {
    window.location.href = "kzpassportscheme://back";
}
